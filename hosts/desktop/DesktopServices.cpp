// DesktopServices.cpp - configuration and asset folders, SDL message boxes.
#include "DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace desktop {

namespace fs = std::filesystem;

std::string settingsFile() {
  fs::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    return "";
  }
  const fs::path folder = base / "craps-table";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    engine::logDebug("settings: cannot create %s (%s); settings are not kept", folder.c_str(), ec.message().c_str());
    return "";
  }
  return (folder / "settings.plist").string();
}

std::string assetFolder(const std::string& builtIn) {
  if (const char* env = std::getenv("CRAPS_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
  }
  return builtIn;
}

void SdlMessageBox::show(const std::string& title, const std::string& text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), m_window) == 0) return;
  engine::logDebug("message box (no system box: %s; %s): %s: %s", SDL_GetError(),
                   m_fallback ? "shown in the game" : "not shown", title.c_str(), text.c_str());
  if (m_fallback) m_fallback(title, text);
}

bool openInBrowser(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  engine::logDebug("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
  return false;
}

}  // namespace desktop
