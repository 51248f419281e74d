// AppDelegate.h - the application delegate: launch, background, foreground.
//
// The host calls the launch handler once, when its surface is ready, and the other two when the
// application leaves and regains the screen. The delegate holds no data of its own.
#pragma once

#include "engine/Host.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;
  /// Configures the director, loads the stored settings and runs the loading screen; returns true.
  bool applicationDidFinishLaunching() override;
  /// Stops the frame loop, then pauses the music, then every sound effect.
  void applicationDidEnterBackground() override;
  /// Starts the frame loop, then resumes the music, then every sound effect.
  void applicationWillEnterForeground() override;
};
