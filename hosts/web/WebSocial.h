// WebSocial.h - the browser's side of the game's leaderboard and catalogue calls.
#pragma once

#include <memory>

#include "Game.h"

/// The local host (game::localSocialHost): the leaderboard page over the game, More Games and web pages
/// opened in a new tab.
std::unique_ptr<SocialHost> makeWebSocialHost();
