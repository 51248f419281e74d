// DesktopServices.h - where the desktop game keeps its files, and its message box.
//
// Settings live in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config) under
// craps-table/settings.plist. Assets come from $CRAPS_ASSETS when set, else from an "assets"
// folder beside the executable, else from <exe>/../share/craps-table (the installed layout:
// <prefix>/bin/craps and <prefix>/share/craps-table), else from the folder the build generated
// them into.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/Host.h"

namespace desktop {

/// The settings file path (its folder is created); empty when there is no home folder.
std::string settingsFile();
/// The asset folder, by the order above; `builtIn` is the build's folder.
std::string assetFolder(const std::string& builtIn);
/// The same for the executable at `exe` (empty: unknown).
std::string assetFolder(const std::string& builtIn, const std::string& exe);

/// Opens a web page in the user's browser through SDL's URL opener (xdg-open on X11 and
/// Wayland, run without a shell); false (and a log line) when it cannot.
bool openInBrowser(const std::string& url);

/// Modal message boxes through SDL, over the game's window; SDL's box returns once it is
/// dismissed, and the dismissal handler runs then. Where SDL has no message box to show (a bare X
/// server has no window manager and no fonts for one), the box is logged and handed to `fallback`,
/// which shows it in the game itself and runs the handler when that is dismissed.
class SdlMessageBox : public engine::MessageBoxBackend {
 public:
  using Fallback = std::function<void(const std::string& title, const std::string& text, engine::Dismissed onDismiss)>;
  explicit SdlMessageBox(SDL_Window* window, Fallback fallback = nullptr)
      : m_window(window), m_fallback(std::move(fallback)) {}
  void show(const std::string& title, const std::string& text, engine::Dismissed onDismiss) override;

 private:
  SDL_Window* m_window;
  Fallback m_fallback;
};

}  // namespace desktop
