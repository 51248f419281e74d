// Game.cpp - the hosts' face of the game, over its screens and singletons.
#include "Game.h"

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

std::unique_ptr<engine::Application> createApplication() { return std::make_unique<AppDelegate>(); }

void installSocialHost(std::unique_ptr<SocialHost> host) { AndroidSocial::shared()->setHost(std::move(host)); }

std::unique_ptr<SocialHost> localSocialHost(UrlOpener opener) { return makeLocalSocialHost(std::move(opener)); }

void releaseProcessState() {
  GB2ShapeCache::sharedGB2ShapeCache()->reset();
  AndroidSocial::shared()->setHost(nullptr);
}

bool showNotice(const std::string& title, const std::string& text, engine::Dismissed onDismiss) {
  return NoticeLayer::show(title, text, std::move(onDismiss));
}

void logLine(const std::string& line) { GLog(line.c_str()); }

bool isTable(const engine::Node& node) { return dynamic_cast<const PlayLayer*>(&node) != nullptr; }

bool describeTable(const engine::Node& node, TableDescription& out) {
  const auto* table = dynamic_cast<const PlayLayer*>(&node);
  if (!table) return false;
  const PlayLayer::TableView v = table->view();
  out.state = stateName(v.state);
  out.balance = v.balance;
  out.pending = v.pending;
  out.ledger.clear();
  for (int k = 1; k <= kBetKindCount; ++k) out.ledger.emplace_back(betKind(k).key, v.ledger[k]);
  out.pointOn = v.pointOn;
  out.point = v.point;
  out.comePointOn = v.comePointOn;
  out.comePoint = v.comePoint;
  out.history = *v.history;
  out.shownResults.clear();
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
