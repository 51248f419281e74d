// Game.cpp - the hosts' face of the game, over its screens and singletons.
#include "Game.h"

#include <filesystem>

#include "AndroidSocial.h"
#include "AppDelegate.h"
#include "GB2ShapeCache.h"
#include "Lesson.h"
#include "LocalSocial.h"
#include "NoticeLayer.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Label.h"

namespace game {

namespace {

// The names are string literals, so TableDescription::state can hold the bare pointer with nothing
// to free. A value outside GameState gives "unknown", never null.
const char* stateName(int state) {
  switch (state) {
    case kGameStateBet:
      return "bet";
    case kGameStateRoll:
      return "roll";
    case kGameStateResult:
      return "result";
    default:
      return "unknown";
  }
}

}  // namespace

engine::Size designSize() { return engine::Size(table_layout::kDesignWidth, table_layout::kDesignHeight); }

// Only Start::Table passes true to the delegate; Start::Splash passes false.
std::unique_ptr<engine::Application> createApplication(Start start) {
  return std::make_unique<AppDelegate>(start == Start::Table);
}

void installSocialHost(std::unique_ptr<SocialHost> host) { AndroidSocial::shared()->setHost(std::move(host)); }

std::unique_ptr<SocialHost> localSocialHost(UrlOpener opener) { return makeLocalSocialHost(std::move(opener)); }

namespace {
// A function-local static is built on first use, so the setter works even during another file's
// static initialization. The getter hands out a reference to this same object, so a later set
// changes what its holder sees.
std::function<void()>& fullScreenHolder() {
  static std::function<void()> goFullScreen;
  return goFullScreen;
}
}  // namespace

void setFullScreenControl(std::function<void()> goFullScreen) { fullScreenHolder() = std::move(goFullScreen); }
const std::function<void()>& fullScreenControl() { return fullScreenHolder(); }

bool holdsPictures(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code overloads report a missing or unreadable folder through ec instead of throwing,
  // so such a folder ends in false.
  if (fs::is_regular_file(fs::path(folder) / "atlas.txt", ec)) return true;
  const std::string suffix = Tools::imageName("");  // every picture's name ends so
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size test comes first because the subtraction is unsigned: a shorter name would wrap and
    // make compare throw. Being strict, it also rejects a file named by the suffix alone.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        it->is_regular_file(ec))
      return true;
  }
  return false;
}

void releaseProcessState() {
  GB2ShapeCache::sharedGB2ShapeCache()->reset();
  AndroidSocial::shared()->setHost(nullptr);
  // A std::function made from nullptr is empty, which drops whatever the host's callback had
  // captured.
  setFullScreenControl(nullptr);
}

bool showNotice(const std::string& title, const std::string& text, engine::Dismissed onDismiss) {
  return NoticeLayer::show(title, text, std::move(onDismiss));
}

void logLine(const std::string& line) { GLog(line.c_str()); }

bool isTable(const engine::Node& node) { return dynamic_cast<const PlayLayer*>(&node) != nullptr; }

// On false, `out` is left untouched. On true, the step, action, text and position fields are
// written only while a lesson runs, so read them only when lessonOn is set.
bool describeTable(const engine::Node& node, TableDescription& out) {
  const auto* table = dynamic_cast<const PlayLayer*>(&node);
  if (!table) return false;
  const PlayLayer::TableView v = table->view();
  out.state = stateName(v.state);
  out.balance = v.balance;
  out.pending = v.pending;
  out.ledger.clear();
  // Kind codes start at 1, so slot 0 of the ledger is not read.
  for (int k = 1; k <= kBetKindCount; ++k) out.ledger.emplace_back(kindRules(k).key, v.ledger[k]);
  out.pointOn = v.pointOn;
  out.point = v.point;
  out.comePointOn = v.comePointOn;
  out.comePoint = v.comePoint;
  out.history = *v.history;
  out.shownResults.clear();
  // Each backing node's children are searched and only Labels are kept; a backing with two labels
  // adds two entries under the same key.
  for (const auto& [kind, backing] : v.resultLabels)
    for (const engine::Node* child : backing->getChildren())
      if (const auto* label = dynamic_cast<const engine::Label*>(child))
        out.shownResults.emplace_back(kindRules(kind).key, label->getString());
  out.lessonOn = v.lesson != nullptr;
  if (v.lesson) {
    const Lesson::Guide g = v.lesson->guide();
    out.lessonStep = g.step;
    out.lessonAction = g.action;
    out.lessonText = g.text;
    out.lessonHasFrom = g.hasFrom;
    out.lessonHasTarget = g.hasTarget;
    out.lessonFrom[0] = g.from.x;
    out.lessonFrom[1] = g.from.y;
    out.lessonTarget[0] = g.target.x;
    out.lessonTarget[1] = g.target.y;
  }
  return true;
}

}  // namespace game
