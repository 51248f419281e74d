// WebSocial.cpp - the host-services bridge of the browser build.
//
// The page has no leaderboard or game catalogue: each call is written to the log (the browser's
// console) and dropped, as the other hosts do when no Java host answers. A web page to open is
// opened in a new tab.
#include <emscripten.h>

#include <string>

#include "AndroidSocial.h"
#include "Tools.h"

namespace {

void logCall(const std::string& what) {
  const std::string line = "Web : " + what;
  GLog(line.c_str());
}

}  // namespace

extern "C" {

void showLeaderboardJNI() { logCall("showLeaderboard() has no leaderboard here"); }

void sendScoreJNI(long score) { logCall("sendScore(" + std::to_string(score) + ") has no leaderboard here"); }

void sendScoresJNI(int board, long score) {
  logCall("sendScores(" + std::to_string(board) + ", " + std::to_string(score) + ") has no leaderboard here");
}

void showMoregameJNI() { logCall("showMoregame() has no catalogue here"); }

void openUrlJNI(const char* url) {
  logCall(std::string("openPage(") + (url ? url : "") + ")");
  if (url && *url) EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url);
}

}  // extern "C"
