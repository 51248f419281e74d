// The guided roll: a script following the dump's "lesson" key completes it at every window shape
// and leaves the stored bankroll, statistics and scores as they were; a wrong touch does not
// advance, Skip ends it, the offer's No is remembered across a restart; the next-roll line against
// the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DlgNode.h"
#include "Game.h"
#include "HighScores.h"
#include "Lesson.h"
#include "TableFile.h"
#include "TableFixture.h"
#include "TableStats.h"
#include "TestScene.h"
#include "engine/PropertyList.h"

using testing_support::TableFixture;
using testing_support::TableOptions;

namespace {

PlayLayer* runningTable() {
  engine::Scene* scene = engine::Director::shared().getRunningScene();
  if (!scene || scene->getChildren().empty()) return nullptr;
  return dynamic_cast<PlayLayer*>(scene->getChildren().front());
}

game::TableDescription describe(const PlayLayer& table) {
  game::TableDescription d;
  game::describeTable(table, d);
  return d;
}

struct Followed {
  bool ended = false;
  std::vector<std::string> steps;  // each step's name once, in the order they came
  int actions = 0;
  int repeats = 0;  // wrong touches the lesson counted
};

// Does what the dump's "lesson" says, as a script would: taps its target, drags from "from" to
// "target", or waits a frame; until the lesson is over (or `stopAt` comes).
Followed followLesson(TableFixture& f, const std::string& stopAt = "") {
  Followed out;
  for (int frame = 0; frame < 30000 && out.actions < 100; ++frame) {
    PlayLayer* table = runningTable();
    if (!table || !table->lesson()) {
      out.ended = true;
      return out;
    }
    const game::TableDescription d = describe(*table);
    if (out.steps.empty() || out.steps.back() != d.lessonStep) out.steps.push_back(d.lessonStep);
    out.repeats = table->lesson()->repeats();
    if (d.lessonStep == stopAt) return out;
    if (d.lessonAction == "wait" || !d.lessonHasTarget) {
      f.host.frame();
      continue;
    }
    ++out.actions;
    const float tx = d.lessonTarget[0], ty = d.lessonTarget[1];
    if (d.lessonAction == "drag") {
      const float fx = d.lessonFrom[0], fy = d.lessonFrom[1];
      f.host.touchDown(fx, fy);
      f.host.frame();
      f.host.touchMove((fx + tx) / 2, (fy + ty) / 2);
      f.host.frame();
      f.host.touchMove(tx, ty);
      f.host.frame();
      f.host.touchUp(tx, ty);
    } else {
      f.host.tap(tx, ty);
    }
    f.host.frames(30);
  }
  return out;
}

// Each test starts with the table's file in memory and empty, and leaves it so.
struct LessonTest : ::testing::Test {
  void SetUp() override { TableFile::shared()->close(); }
  void TearDown() override {
    engine::Random::clearAnswers();
    TableFile::shared()->close();
  }
};

// Opens the offer from the pause overlay's Guided roll and presses Yes; returns the lesson's table.
PlayLayer* startLesson(TableFixture& f) {
  f.tapNode(f.view().pauseButton);
  f.host.frame();
  f.tapNode(f.view().guidedRollButton);
  f.host.frame();
  EXPECT_FALSE(f.view().paused) << "the offer shows over the table";
  EXPECT_NE(f.view().offer, nullptr);
  if (!f.view().offer) return nullptr;
  f.tapNode(f.view().offer->yesButton());
  f.host.frames(10);
  PlayLayer* lesson = runningTable();
  EXPECT_TRUE(lesson && lesson->lesson()) << "Yes starts the guided roll";
  if (lesson) f.table = lesson;  // the fixture's helpers drive the lesson's table from now on
  return lesson;
}

const std::vector<std::string> kAllSteps = {"chip",       "passLine",  "pickUp",        "throw",
                                            "point",      "makePoint", "passLineWon",   "openDialog",
                                            "readDialog", "oneRoll",   "oneRollThrows", "leave"};

}  // namespace

struct LessonShapes : LessonTest, ::testing::WithParamInterface<engine::Size> {};

TEST_P(LessonShapes, AScriptFollowingTheTargetCompletesItAndNothingStoredChanges) {
  TableOptions o;
  o.size = GetParam();
  TableFixture f(o);
  const TableStats::Data stats = TableStats::shared()->data();
  const std::vector<HighScores::Entry> scores = HighScores::shared()->entries();
  const float storedCoins = engine::Settings::shared().getFloat(kSettingCoins);

  PlayLayer* lesson = startLesson(f);
  ASSERT_NE(lesson, nullptr);
  EXPECT_EQ(lesson->view().balance, Lesson::kBankroll) << "the lesson plays on a bankroll of its own";
  const Followed run = followLesson(f);
  ASSERT_TRUE(run.ended) << "stuck at step " << (run.steps.empty() ? "?" : run.steps.back());
  EXPECT_EQ(run.steps, kAllSteps);
  EXPECT_LE(kAllSteps.size(), 12u);
  EXPECT_EQ(run.repeats, 0) << "the script's touches were all on the targets";

  // Its last target is "Real table": the real table again, as it was.
  f.host.frames(5);
  PlayLayer* real = runningTable();
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->lesson(), nullptr);
  EXPECT_EQ(real->view().balance, 20000);
  EXPECT_EQ(engine::Settings::shared().getFloat(kSettingCoins), storedCoins);
  EXPECT_TRUE(TableStats::shared()->data() == stats) << "the lesson's rolls are not in the statistics";
  EXPECT_EQ(HighScores::shared()->entries().size(), scores.size());
  EXPECT_EQ(describe(*real).lessonOn, false);
}

INSTANTIATE_TEST_SUITE_P(Windows, LessonShapes,
                         // The window shapes of the launch and window-shape tests.
                         ::testing::Values(engine::Size(1024, 768), engine::Size(2048, 1536), engine::Size(1280, 800),
                                           engine::Size(960, 768), engine::Size(768, 1024), engine::Size(1920, 1080),
                                           engine::Size(800, 600), engine::Size(844, 390), engine::Size(390, 844)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                           return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                  std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(LessonTest, TheDiceOfEachThrowAreTheLessons) {
  TableFixture f;
  ASSERT_NE(startLesson(f), nullptr);
  ASSERT_EQ(followLesson(f, "point").steps.back(), "point");
  PlayLayer::TableView v = runningTable()->view();
  EXPECT_EQ(v.leftFace + v.rightFace, 6);
  EXPECT_TRUE(v.pointOn);
  EXPECT_EQ(v.point, 6);
  EXPECT_EQ(v.ledger[kBetPassLine], Lesson::kChipValue);
  ASSERT_EQ(followLesson(f, "passLineWon").steps.back(), "passLineWon");
  v = runningTable()->view();
  EXPECT_FALSE(v.pointOn) << "the 6 was made";
  EXPECT_EQ(v.ledger[kBetPassLine], 0);
  EXPECT_EQ(v.balance, Lesson::kBankroll) << "a Pass Line win returns the stake";
  EXPECT_NE(describe(*runningTable()).lessonText.find("returns the stake"), std::string::npos);
  ASSERT_EQ(followLesson(f, "leave").steps.back(), "leave");
  v = runningTable()->view();
  // Any Seven: one coin won 4 on the 7, then the coin placed again lost on the 9.
  EXPECT_EQ(v.leftFace + v.rightFace, 9);
  EXPECT_EQ(v.balance, Lesson::kBankroll - 1 + 4 - 1);
}

TEST_F(LessonTest, AWrongTouchShowsTheSentenceAgainAndDoesNothingElse) {
  TableFixture f;
  PlayLayer* lesson = startLesson(f);
  ASSERT_NE(lesson, nullptr);
  // The 1 chip instead of the 25, the dice, the pause button: nothing moves, the step stays.
  for (const engine::Point p : {TableFixture::onScreen(lesson->view().rackChips[0]), lesson->view().diceHome,
                                TableFixture::onScreen(lesson->view().pauseButton)}) {
    f.tapAt(p);
    f.host.frames(30);
  }
  PlayLayer::TableView v = lesson->view();
  EXPECT_EQ(lesson->lesson()->step(), Lesson::kChip);
  EXPECT_EQ(lesson->lesson()->repeats(), 3);
  EXPECT_EQ(v.pending, 0);
  EXPECT_EQ(v.state, kGameStateBet);
  EXPECT_FALSE(v.paused);
  EXPECT_EQ(v.balance, Lesson::kBankroll);

  // The chips dropped on Don't Pass instead of the Pass Line stay pending.
  f.tapNode(v.rackChips[Lesson::kChipIndex]);
  f.host.frames(40);
  ASSERT_EQ(lesson->lesson()->step(), Lesson::kPassLine);
  f.dragPendingTo(lesson->view().spots[kBetDontPass]);
  f.host.frames(40);
  v = lesson->view();
  EXPECT_EQ(lesson->lesson()->step(), Lesson::kPassLine);
  EXPECT_EQ(v.ledger[kBetDontPass], 0);
  EXPECT_EQ(v.pending, Lesson::kChipValue);

  // A key stands for its touch: Space on the dice is not the step's target either.
  f.host.key(engine::Key::Space);
  f.host.frames(30);
  EXPECT_EQ(lesson->view().state, kGameStateBet);
  EXPECT_EQ(lesson->lesson()->step(), Lesson::kPassLine);
}

TEST_F(LessonTest, SkipEndsItAtAnyStepAndTheRealTableComesBackAsItWas) {
  for (const std::string at : {"chip", "makePoint", "readDialog", "oneRollThrows"}) {
    SCOPED_TRACE(at);
    const std::string settings = testing_support::scratchPath(at + ".plist");
    const std::string tableFile = documentBesideSettings(settings, "table");
    std::remove(settings.c_str());
    std::remove(tableFile.c_str());
    TableOptions o;
    o.settingsPath = settings;
    o.tableRecord = true;
    TableFixture f(o);
    f.book(kBetPassLine, 100);
    const PlayLayer::TableView real = f.view();
    ASSERT_NE(startLesson(f), nullptr);
    ASSERT_EQ(followLesson(f, at).steps.back(), at);

    // What a kill now would bring back: the table's file holds the real table.
    TableRecord::shared()->flush();
    TableRecord::Contents onDisk;
    const engine::PlistValue file = engine::readPlistFile(tableFile);
    ASSERT_TRUE(file.find("table") && TableRecord::fromPlist(*file.find("table"), onDisk));
    EXPECT_EQ(onDisk.balance, real.balance);
    EXPECT_EQ(onDisk.table.stakes[kBetPassLine], 100);

    f.tapNode(runningTable()->lesson()->skipButton());
    f.host.frames(5);
    PlayLayer* back = runningTable();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lesson(), nullptr);
    EXPECT_EQ(back->view().balance, real.balance);
    EXPECT_EQ(back->view().ledger[kBetPassLine], 100);
    EXPECT_NE(back->view().stacks[kBetPassLine], nullptr);
  }
}

TEST_F(LessonTest, TheFirstPlayOffersItOnceAndNoIsRememberedAcrossARestart) {
  const std::string settings = testing_support::scratchPath("settings.plist");
  const std::string tableFile = testing_support::scratchPath("table.plist");
  std::remove(settings.c_str());
  std::remove(tableFile.c_str());
  TableOptions o;
  o.settingsPath = settings;
  o.tableRecord = true;
  {
    // A fresh store: the table file starts with the offer open.
    TableRecord::shared()->open(tableFile);
    TableFile::shared()->startFreshStore();
    TableRecord::shared()->close();
    TableFixture f(o);
    ASSERT_NE(f.view().offer, nullptr);
    f.tapNode(f.view().offer->noButton());
    f.host.frames(3);
    EXPECT_EQ(f.view().offer, nullptr);
    EXPECT_EQ(runningTable(), f.table) << "No stays at the table";
  }
  {
    o.asStored = true;
    TableFixture f(o);  // the restart reads the files back
    EXPECT_EQ(f.view().offer, nullptr);
    EXPECT_FALSE(TableFile::shared()->guidedRollOffered());
  }
  const engine::PlistValue file = engine::readPlistFile(tableFile);
  ASSERT_NE(file.find("guidedRoll"), nullptr);
  EXPECT_EQ(file.find("guidedRoll")->asString(), "no");
}

TEST_F(LessonTest, PlayingOnPutsTheOfferAwayUntilTheNextLaunch) {
  TableOptions o;
  o.beforeTable = [] { TableFile::shared()->startFreshStore(); };
  TableFixture f(o);
  ASSERT_NE(f.view().offer, nullptr);
  // The offer's buttons are menu items labelled Yes and No.
  auto word = [](const engine::Node* item) {
    for (const engine::Node* child : item->getChildren())
      if (auto* label = dynamic_cast<const engine::Label*>(child)) return label->getString();
    return std::string();
  };
  EXPECT_EQ(word(f.view().offer->yesButton()), "Yes");
  EXPECT_EQ(word(f.view().offer->noButton()), "No");
  // The hosts' list of controls reads the question, then Yes and No can be pressed.
  const std::vector<game::Control> controls = game::describeControls().controls;
  ASSERT_FALSE(controls.empty());
  EXPECT_EQ(controls.front().role + ":" + controls.front().name, "text:First time at this table? Play a guided roll");
  f.pressChip(2);
  f.host.frames(40);
  EXPECT_EQ(f.view().offer, nullptr);
  EXPECT_EQ(f.view().pending, 25) << "the press went on to the chip";
  EXPECT_FALSE(TableFile::shared()->guidedRollOffered()) << "once a launch";
  const engine::PlistValue* stored = TableFile::shared()->entry("guidedRoll");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->asString(), "offered") << "not answered: offered again at the next launch";
}

// ---- the next-roll line ----

namespace {
Stakes stakesOf(std::initializer_list<std::pair<int, int>> list) {
  Stakes s{};
  for (auto [k, n] : list) s[k] = n;
  return s;
}
PointState pointOn(int n) {
  PointState p;
  p.pointOn = true;
  p.point = n;
  return p;
}
}  // namespace

TEST(NextRollLine, SaysWhatASevenAndThePointWouldDoByThisTablesRules) {
  // This table pays: multiplier 1 kinds return the stake alone (net 0), the numbers twice the
  // stake, Any Seven 4 times, Any Craps 3 times, a hard way 7 or 9 times.
  struct Case {
    Stakes stakes;
    PointState points;
    const char* line;
  };
  const Case cases[] = {
      // Come-outs: a 7 and a 2.
      {stakesOf({{kBetPassLine, 25}}), PointState(), "A 7 now: 0. A 2: -25."},
      {stakesOf({{kBetDontPass, 10}, {kBetField, 5}}), PointState(), "A 7 now: -15. A 2: 0."},
      {stakesOf({{kBetSeuen, 2}, {kBetCraps, 3}}), PointState(), "A 7 now: +3. A 2: +4."},
      // A point on: a 7 and the point the easy way.
      {stakesOf({{kBetPassLine, 25}, {kBetRec6, 10}}), pointOn(6), "A 7 now: -35. A 6: +10."},
      {stakesOf({{kBetDontPass, 20}, {kBet7to1, 5}}), pointOn(4), "A 7 now: -5. A 4: -25."},
      {stakesOf({{kBetPassLine, 10}, {kBetField, 10}, {kBetBig8, 5}}), pointOn(10), "A 7 now: -25. A 10: 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(nextRollLine(c.stakes, c.points), c.line);
  EXPECT_EQ(nextRollLine(Stakes{}, PointState()), "") << "nothing staked, nothing to say";
}

TEST_F(LessonTest, TheLineShowsBeforeEachThrowAndItsSwitchIsKept) {
  TableOptions o;
  o.beforeTable = [] { TableFile::shared()->setNextRollLine(true); };
  TableFixture f(o);
  EXPECT_TRUE(f.view().nextRollOn);
  EXPECT_FALSE(f.view().nextRoll->isVisible()) << "nothing staked";
  f.book(kBetPassLine, 25);
  f.host.frame();
  EXPECT_TRUE(f.view().nextRoll->isVisible());
  EXPECT_EQ(f.view().nextRoll->getString(), "A 7 now: 0. A 2: -25.");
  f.rollTo(2, 4);
  f.resolve();
  f.host.frame();
  EXPECT_EQ(f.view().nextRoll->getString(), "A 7 now: -25. A 6: 0.");
  f.pickUp();
  f.host.frame();
  EXPECT_TRUE(f.view().nextRoll->isVisible()) << "in the hand, before the throw";
  f.tapNode(f.view().throwButton);
  f.host.frames(3);
  EXPECT_FALSE(f.view().nextRoll->isVisible()) << "the dice are in the air";
  f.settleOn(1, 2);
  f.resolve();

  // The switch on the pause overlay turns it off and is kept; the hosts' list reads it as on.
  f.tapNode(f.view().pauseButton);
  f.host.frame();
  bool listedOn = false;
  for (const game::Control& c : game::describeControls().controls)
    listedOn = listedOn || (c.role == "switch" && c.name == "Next roll: on" && c.checked);
  EXPECT_TRUE(listedOn);
  f.tapNode(f.view().nextRollSwitch);
  f.host.frame();
  f.tapNode(f.view().resumeButton);
  f.host.frame();
  EXPECT_FALSE(f.view().nextRollOn);
  EXPECT_FALSE(f.view().nextRoll->isVisible());
  EXPECT_FALSE(TableFile::shared()->nextRollLine());
}

TEST_F(LessonTest, AFreshStoreHasTheLineOnForItsFirstTenRolls) {
  TableOptions o;
  o.beforeTable = [] {
    TableFile::shared()->setNextRollLine(false);  // left in the file by other settings
    TableFile::shared()->startFreshStore();
    TableFile::shared()->setGuidedRollAnswered(false);
  };
  TableFixture f(o);
  EXPECT_TRUE(f.view().nextRollOn);
  for (int roll = 1; roll <= TableFile::kNextRollDefaultRolls; ++roll) {
    EXPECT_TRUE(f.view().nextRollOn) << "before roll " << roll;
    f.rollTo(1, 2);
    f.resolve();
  }
  EXPECT_FALSE(f.view().nextRollOn);
  EXPECT_FALSE(TableFile::shared()->nextRollLine());
}

TEST_F(LessonTest, TheHostsListOfControlsHoldsTheSentenceTheTargetAndSkip) {
  TableFixture f;
  ASSERT_NE(startLesson(f), nullptr);
  auto names = [] {
    std::vector<std::string> out;
    for (const game::Control& c : game::describeControls().controls) out.push_back(c.role + ":" + c.name);
    return out;
  };
  auto has = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  auto action = [](const std::string& name) {
    for (const game::Control& c : game::describeControls().controls)
      if (c.name == name) return c.action;
    return 0;
  };
  // The first step: the sentence, the 25 chip and Skip; nothing the lesson would not let by.
  std::vector<std::string> now = names();
  EXPECT_TRUE(has(now, "text:" + describe(*runningTable()).lessonText));
  EXPECT_TRUE(has(now, "button:Skip"));
  EXPECT_FALSE(has(now, "button:Pause"));
  int buttons = 0;
  for (const std::string& n : now) buttons += n.rfind("button:", 0) == 0;
  EXPECT_EQ(buttons, 2) << "the 25 chip and Skip";

  // A step that only shows something goes on by its Go on button too.
  ASSERT_EQ(followLesson(f, "point").steps.back(), "point");
  now = names();
  ASSERT_TRUE(has(now, "button:Go on"));
  EXPECT_TRUE(game::performControl(action("Go on")));
  f.host.frames(2);
  EXPECT_EQ(runningTable()->lesson()->step(), Lesson::kMakePoint);
}
