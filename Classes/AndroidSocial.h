// AndroidSocial.h - the native side of the host's leaderboard, game catalogue and web pages.
//
// Each operation forwards to one exported C function (defined with the library entry in jni/)
// that calls one static method of the Java host. Without a Java VM (desktop, headless) or without
// the host class, the call is logged as "failed find class" and dropped; nothing comes back to
// the game.
#pragma once

class AndroidSocial {
 public:
  /// The one instance, created on first use and never destroyed.
  static AndroidSocial* shared();

  void showLeaderboard();
  /// Sends `score` to the leaderboard as a signed Java long.
  void sendScore(long score);
  /// Sends `score` to leaderboard `board`.
  void sendScores(int board, long score);
  void showMoregame();
  /// Asks the host to open the page at `url`.
  void openUrl(const char* url);

 private:
  AndroidSocial() = default;
};

// The exported bridge functions (plain C symbols), one per operation.
extern "C" {
void showLeaderboardJNI();
void sendScoreJNI(long score);
void sendScoresJNI(int board, long score);
void showMoregameJNI();
void openUrlJNI(const char* url);
}
