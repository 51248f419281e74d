// AppDelegate.h - the application delegate: launch, background, foreground.
//
// The host calls the launch handler once, when its surface is ready, and the other two when the
// application leaves and regains the screen. The delegate holds no data of its own; it opens the
// game's documents (high scores, statistics) at launch and closes them when it goes.
#pragma once

#include "engine/Host.h"

class AppDelegate : public engine::Application {
 public:
  /// `toTable`: the launch runs the table at once, past the splash and the menu (tests).
  explicit AppDelegate(bool toTable = false);
  /// Writes and closes the game's documents.
  ~AppDelegate() override;
  /// Configures the director, loads the stored settings and the game's documents and runs the
  /// loading screen; returns true.
  bool applicationDidFinishLaunching() override;
  /// Stops the frame loop, then pauses the music, then every sound effect, then waits until the
  /// game's documents are written.
  void applicationDidEnterBackground() override;
  /// Starts the frame loop, then resumes the music, then every sound effect.
  void applicationWillEnterForeground() override;

 private:
  bool m_toTable;
};
