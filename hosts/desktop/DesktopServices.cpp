// DesktopServices.cpp - configuration and asset folders, SDL message boxes.
#include "DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace desktop {

namespace fs = std::filesystem;

std::string settingsFile() {
  fs::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path would depend on the folder the game was started from, so it is passed over in
  // favour of HOME.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    return "";
  }
  const fs::path folder = base / "craps-table";
  std::error_code ec;
  // A folder that already exists is not an error, and missing parents are created too, so only
  // `ec` tells of failure.
  fs::create_directories(folder, ec);
  if (ec) {
    engine::logDebug("settings: cannot create %s (%s); settings are not kept", folder.c_str(), ec.message().c_str());
    return "";
  }
  return (folder / "settings.plist").string();
}

std::string assetFolder(const std::string& builtIn) {
  std::error_code ec;
  // Linux's link to the running program, so the result does not depend on the working directory.
  // If it cannot be read, the empty path skips the search around the executable.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return assetFolder(builtIn, ec ? std::string() : exe.string());
}

std::string assetFolder(const std::string& builtIn, const std::string& exe) {
  // Returned as it stands, without a check that the folder exists.
  if (const char* env = std::getenv("CRAPS_ASSETS"); env && *env) return env;
  if (!exe.empty()) {
    // For /usr/bin/craps this tries /usr/bin/assets, then /usr/share/craps-table.
    const fs::path bin = fs::path(exe).parent_path();
    std::error_code ec;
    // beside the program (a copied build), then the installed layout <prefix>/bin, <prefix>/share
    for (const fs::path& folder : {bin / "assets", bin.parent_path() / "share" / "craps-table"})
      if (fs::is_directory(folder, ec)) return folder.lexically_normal().string();
  }
  return builtIn;
}

// Each path passes the handler on just once: run after SDL's box, moved into the fallback, or run
// at once, so a caller waiting for it goes on even when no box was shown.
void SdlMessageBox::show(const std::string& title, const std::string& text, engine::Dismissed onDismiss) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), m_window) == 0) {
    if (onDismiss) onDismiss();
    return;
  }
  engine::logDebug("message box (no system box: %s; %s): %s: %s", SDL_GetError(),
                   m_fallback ? "shown in the game" : "not shown", title.c_str(), text.c_str());
  if (m_fallback)
    m_fallback(title, text, std::move(onDismiss));
  else if (onDismiss)
    onDismiss();  // nothing to wait for
}

bool openInBrowser(const std::string& url) {
  // Zero means the request was handed over, not that the page has loaded.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  engine::logDebug("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
  return false;
}

}  // namespace desktop
