// SocialBridge.h - the exported bridge functions (plain C symbols), one per AndroidSocial
// operation, and the social host that forwards the game's calls to them.
#pragma once

#include <memory>

#include "Game.h"

extern "C" {
void showLeaderboardJNI();
void sendScoreJNI(long score);
void sendScoresJNI(int board, long score);
void showMoregameJNI();
void openUrlJNI(const char* url);
}

/// The game's social host on a Java host: each call goes to its exported function.
std::unique_ptr<SocialHost> makeJavaSocialHost();
