// LocalSocial.h - the bridge's host where no Java host is present (desktop, headless, web).
//
// High Scores sends the bankroll to the local leaderboard (HighScores) and opens its page
// (LeaderboardLayer) over the running scene. More Games opens the project's page, configured at
// build time (the CMake cache variable CRAPS_MORE_GAMES_URL, empty by default), through the host's
// URL opener (the desktop's system browser, a new tab in a web page); without a configured page,
// or when the opener fails, it shows a short notice through the message box. `openUrl` opens a
// page through the same opener.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "AndroidSocial.h"
#include "Game.h"  // UrlOpener

/// The More Games page this build was configured with ("" when none).
const char* configuredMoreGamesUrl();

/// The local host, opening pages through `opener`; `moreGamesUrl` is the page of More Games.
std::unique_ptr<SocialHost> makeLocalSocialHost(UrlOpener opener, std::string moreGamesUrl = configuredMoreGamesUrl());

/// The notice More Games shows without a configured page.
extern const char* const kNoMoreGamesTitle;
extern const char* const kNoMoreGamesText;
