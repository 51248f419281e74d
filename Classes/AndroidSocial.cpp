// AndroidSocial.cpp
#include "AndroidSocial.h"

#include <string>

#include "Tools.h"
#include "engine/Log.h"

namespace {

// No Java host to call: every call is the bridge's failed look-up.
class NoJavaHost : public SocialHost {
 public:
  void showLeaderboard() override { failed("showLeaderboard"); }
  void sendScore(long) override { failed("sendScore"); }
  void sendScores(int, long) override { failed("sendScores"); }
  void showMoregame() override { failed("showMoregame"); }
  // Unlike the other four this one reports no failed look-up: it logs a fixed line and ignores the
  // address.
  void openUrl(const char*) override { engine::logDebug("===== Open web page ======"); }

 private:
  static void failed(const char* method) {
    // For sendScore the line reads "Android : sendScore() failed find class".
    const std::string line = std::string("Android : ") + method + "() failed find class";
    GLog(line.c_str());
  }
};

}  // namespace

// Starting with the default host means `m_host` is set before the first call can arrive.
AndroidSocial::AndroidSocial() : m_host(new NoJavaHost()) {}

AndroidSocial* AndroidSocial::shared() {
  static AndroidSocial* instance = new AndroidSocial();
  return instance;
}

void AndroidSocial::setHost(std::unique_ptr<SocialHost> host) {
  // The assignment destroys the previous host. `m_host` is never left null, which is why the
  // forwarding methods below use it without a check.
  m_host = host ? std::move(host) : std::unique_ptr<SocialHost>(new NoJavaHost());
}

void AndroidSocial::showLeaderboard() { m_host->showLeaderboard(); }
void AndroidSocial::sendScore(long score) { m_host->sendScore(score); }
void AndroidSocial::sendScores(int board, long score) { m_host->sendScores(board, score); }
void AndroidSocial::showMoregame() { m_host->showMoregame(); }
void AndroidSocial::openUrl(const char* url) { m_host->openUrl(url); }
