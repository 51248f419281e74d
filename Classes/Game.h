// Game.h - all a host sees of the game: the application delegate it runs, the social host it
// installs, the game's own notice (for a message box the platform cannot show) and the table
// screen described for a scene dump. Hosts include this header only; the rest of Classes/ is the
// game's own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RollRecord.h"
#include "engine/Geometry.h"
#include "engine/Host.h"

namespace engine {
class Node;
}

/// What a host does with the game's leaderboard, catalogue and web page calls.
class SocialHost {
 public:
  virtual ~SocialHost() = default;
  virtual void showLeaderboard() = 0;
  virtual void sendScore(long score) = 0;
  virtual void sendScores(int board, long score) = 0;
  virtual void showMoregame() = 0;
  virtual void openUrl(const char* url) = 0;
};

/// Opens `url` outside the game; false when it could not.
using UrlOpener = std::function<bool(const std::string& url)>;

namespace game {

/// The size the table is laid out for and its 1x pictures are drawn for, in points; hosts hand it
/// to engine::startup (HostServices::designSize), which picks the 2x pictures from it.
engine::Size designSize();

/// Where a launch begins: the loading screen and the main menu (what a player sees), or the table
/// at once, every picture, sound, font size and shape prepared first (for tests that are not about
/// loading or the menu).
enum class Start { Splash, Table };

/// The application delegate (launch, background, foreground); the host runs it after
/// engine::startup and destroys it before engine::shutdown.
std::unique_ptr<engine::Application> createApplication(Start start = Start::Splash);

/// Installs the host's side of the social calls; null puts back the default, which logs every
/// call as a failed look-up.
void installSocialHost(std::unique_ptr<SocialHost> host);
/// The social host where no Java host is present: the local leaderboard, and pages (More Games,
/// when the build names one) opened through `opener`.
std::unique_ptr<SocialHost> localSocialHost(UrlOpener opener);
/// Empties what the game's process-wide singletons hold (the shape cache, the social host), for a
/// library that is unloaded and may be loaded again.
void releaseProcessState();

/// Shows the game's own notice over the running scene; false when no scene runs.
bool showNotice(const std::string& title, const std::string& text, engine::Dismissed onDismiss = {});

/// Whether `folder` holds any of the game's pictures: an atlas index or a picture file of its own.
/// Hosts refuse a folder without (the game would run on, drawing nothing).
bool holdsPictures(const std::string& folder);

/// How the host goes full screen where it has no room for a control of its own beside the game's
/// box (a page the box fills): while set, the pause panel shows a full-screen button that calls it.
/// Empty (the default) shows none.
void setFullScreenControl(std::function<void()> goFullScreen);
const std::function<void()>& fullScreenControl();

/// Writes a line to the game's log channel.
void logLine(const std::string& line);

/// The table screen as a scene dump shows it.
struct TableDescription {
  const char* state = "";  ///< "bet", "roll" or "result"
  int balance = 0;
  int pending = 0;
  std::vector<std::pair<const char*, int>> ledger;  ///< each kind's name stem and stake, by code
  bool pointOn = false;
  int point = 0;
  bool comePointOn = false;
  int comePoint = 0;
  RollHistory history;  ///< the last rolls' records, oldest first
  /// The result labels on screen: each kind's name stem and the label's text.
  std::vector<std::pair<const char*, std::string>> shownResults;
  /// The guided roll's step while one runs (`lessonOn`): its name, "tap", "drag" or "wait", where
  /// a drag starts and where the tap or drop goes (box points), and its sentence.
  bool lessonOn = false;
  std::string lessonStep, lessonAction, lessonText;
  bool lessonHasFrom = false, lessonHasTarget = false;
  float lessonFrom[2] = {0, 0}, lessonTarget[2] = {0, 0};
};
/// One thing the player can do or read on the screen shown: what a host mirrors in its own
/// accessible elements (the page's controls over the canvas, a Java host's accessibility tree).
struct Control {
  std::string role;                           ///< "button", "switch" (`checked` is its state) or "text"
  std::string name;                           ///< what the player reads or hears
  float x = 0, y = 0, width = 0, height = 0;  ///< its box in scene points (origin bottom-left)
  bool enabled = true;
  bool checked = false;
  int action = 0;  ///< what performControl takes (0 for a text)
};
/// The screen shown and its controls in reading (and tab) order.
struct ScreenControls {
  std::string screen;           ///< "Loading", "Main Menu", "Instructions", "Table", "Bet", "Paused", ...
  float width = 0, height = 0;  ///< the scene's size in points
  std::vector<Control> controls;
};
/// What is on the screen now. The actions are valid while the list stays the same.
ScreenControls describeControls();
/// The list as one JSON object: {"screen", "width", "height", "controls": [{"role", "name",
/// "box": [x, y, w, h], "enabled", "checked", "action"}]}.
std::string controlsJson(const ScreenControls& screen);
/// Does what a finger does on the control with `action` (the same touch dispatch, so the same
/// rules): false, doing nothing, when the screen no longer has that control.
bool performControl(int action);
/// The name of the screen shown (a window title).
std::string screenName();
/// What the game has announced since the last call, oldest first: a roll's result, a notice.
std::vector<std::string> takeAnnouncements();
/// Before the application launches: the player asked for less motion (a system setting), so a
/// table without a stored choice starts with Fast payouts on.
void setReducedMotion(bool reduced);

/// Whether `node` is the table screen's layer.
bool isTable(const engine::Node& node);
/// Fills `out` when `node` is the table screen's layer; false for any other node.
bool describeTable(const engine::Node& node, TableDescription& out);

}  // namespace game
