// AndroidSocial.cpp
#include "AndroidSocial.h"

AndroidSocial* AndroidSocial::shared() {
  static AndroidSocial* instance = new AndroidSocial();
  return instance;
}

void AndroidSocial::showLeaderboard() { showLeaderboardJNI(); }
void AndroidSocial::sendScore(long score) { sendScoreJNI(score); }
void AndroidSocial::sendScores(int board, long score) { sendScoresJNI(board, score); }
void AndroidSocial::showMoregame() { showMoregameJNI(); }
void AndroidSocial::openUrl(const char* url) { openUrlJNI(url); }
