// WebSocial.cpp - the host-services bridge of the browser build.
//
// The page keeps the local leaderboard (its file lives in the settings folder, which the page
// stores in IndexedDB); a page to open (More Games, when the build names one) opens in a new tab.
#include "WebSocial.h"

#include <emscripten.h>

#include <string>

namespace {
// With "noopener" the browser gives no handle back, so a blocked tab cannot be told apart.
bool openInNewTab(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  return true;
}
}  // namespace

std::unique_ptr<SocialHost> makeWebSocialHost() { return game::localSocialHost(openInNewTab); }
