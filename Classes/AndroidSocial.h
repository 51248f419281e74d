// AndroidSocial.h - the native side of the host's leaderboard, game catalogue and web pages.
//
// Each operation forwards to the installed `SocialHost`. The JNI library installs one whose
// methods are the exported bridge functions (jni/SocialBridge.cpp), each calling one static
// method of the Java host. Without one (desktop, headless) the default host logs every call as a
// failed look-up, exactly as the bridge does when the Java class is missing, and drops it;
// nothing comes back to the game.
#pragma once

#include <memory>

#include "Game.h"  // SocialHost

class AndroidSocial {
 public:
  /// The one instance, created on first use and never destroyed.
  static AndroidSocial* shared();

  /// Installs the host's side of the bridge; null puts back the default, which only logs.
  void setHost(std::unique_ptr<SocialHost> host);

  void showLeaderboard();
  /// Sends `score` to the leaderboard as a signed Java long.
  void sendScore(long score);
  /// Sends `score` to leaderboard `board`.
  void sendScores(int board, long score);
  void showMoregame();
  /// Asks the host to open the page at `url`.
  void openUrl(const char* url);

 private:
  AndroidSocial();
  std::unique_ptr<SocialHost> m_host;
};
