// WebSocial.h - the browser's side of the game's leaderboard and catalogue calls.
#pragma once

#include <memory>

#include "AndroidSocial.h"

/// Logs each leaderboard and catalogue call; opens a page in a new tab.
std::unique_ptr<SocialHost> makeWebSocialHost();
