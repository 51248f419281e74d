// WebSocial.cpp - the host-services bridge of the browser build.
//
// The page has no leaderboard or game catalogue: each call is written to the log (the browser's
// console) and dropped, as the other hosts do when no Java host answers. A web page to open is
// opened in a new tab.
#include "WebSocial.h"

#include <emscripten.h>

#include <string>

#include "Tools.h"

namespace {

void logCall(const std::string& what) {
  const std::string line = "Web : " + what;
  GLog(line.c_str());
}

class WebSocial : public SocialHost {
 public:
  void showLeaderboard() override { logCall("showLeaderboard() has no leaderboard here"); }
  void sendScore(long score) override {
    logCall("sendScore(" + std::to_string(score) + ") has no leaderboard here");
  }
  void sendScores(int board, long score) override {
    logCall("sendScores(" + std::to_string(board) + ", " + std::to_string(score) + ") has no leaderboard here");
  }
  void showMoregame() override { logCall("showMoregame() has no catalogue here"); }
  void openUrl(const char* url) override {
    logCall(std::string("openPage(") + (url ? url : "") + ")");
    if (url && *url) EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url);
  }
};

}  // namespace

std::unique_ptr<SocialHost> makeWebSocialHost() { return std::unique_ptr<SocialHost>(new WebSocial()); }
