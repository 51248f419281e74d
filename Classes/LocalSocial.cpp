// LocalSocial.cpp
#include "LocalSocial.h"

#include "HighScores.h"
#include "LeaderboardLayer.h"
#include "NoticeLayer.h"
#include "engine/Host.h"
#include "engine/Log.h"

#ifndef CRAPS_MORE_GAMES_URL
#define CRAPS_MORE_GAMES_URL ""
#endif

const char* const kNoMoreGamesTitle = "More Games";
const char* const kNoMoreGamesText = "No other games can be shown in this version of the game.";

const char* configuredMoreGamesUrl() { return CRAPS_MORE_GAMES_URL; }

namespace {

// Scores stay on this device's board, while pages go out through the opener held here. Both page
// paths share open(), which reports failure by its result, so each caller decides whether the
// player hears of it.
class LocalSocial : public SocialHost {
 public:
  LocalSocial(UrlOpener opener, std::string moreGamesUrl)
      : m_opener(std::move(opener)), m_moreGamesUrl(std::move(moreGamesUrl)) {}

  void showLeaderboard() override { LeaderboardLayer::show(); }
  // The entry is stamped with the day of submission, and sendScores ends here too, dropping its
  // first argument.
  void sendScore(long score) override { HighScores::shared()->submit(score, HighScores::today()); }
  // There is one local board.
  void sendScores(int, long score) override { sendScore(score); }
  void showMoregame() override {
    if (m_moreGamesUrl.empty()) return NoticeLayer::showOwn(kNoMoreGamesTitle, kNoMoreGamesText);
    if (!open(m_moreGamesUrl))
      NoticeLayer::showOwn(kNoMoreGamesTitle, "The page " + m_moreGamesUrl + " cannot be opened.");
  }
  void openUrl(const char* url) override {
    engine::logDebug("===== Open web page ======");
    // Null must be ruled out before the call, because open() takes a std::string and building one
    // from a null pointer is undefined. A failure here is only logged, unlike in showMoregame.
    if (url && *url) open(url);
  }

 private:
  bool open(const std::string& url) {
    // An unset opener counts as a failed open, and the short-circuit keeps it from being called.
    const bool ok = m_opener && m_opener(url);
    if (!ok) engine::logDebug("social: cannot open %s", url.c_str());
    return ok;
  }
  UrlOpener m_opener;
  std::string m_moreGamesUrl;
};

}  // namespace

std::unique_ptr<SocialHost> makeLocalSocialHost(UrlOpener opener, std::string moreGamesUrl) {
  return std::unique_ptr<SocialHost>(new LocalSocial(std::move(opener), std::move(moreGamesUrl)));
}
