// The instruction screen: the mock-up of the table, six pages, Next and Done.
#include <gtest/gtest.h>

#include "GameSetting.h"
#include "InstructionLayer.h"
#include "MainMenuLayer.h"
#include "PlayLayer.h"
#include "ShellFixture.h"
#include "TableLayout.h"
#include "Tools.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;
using shell_test::Shell;

namespace {

// Opens the instruction screen from the main menu, as a player does.
InstructionLayer* openInstructions(Shell& shell) {
  // Reaches the screen by a real tap on the menu item, so the menu has to be up first. The result
  // is null if the menu never appears or the tap leads elsewhere, which is why each test asserts
  // on it before use.
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  if (!menu) return nullptr;
  shell.tapAt(menu->m_pInstructionItem->getPosition());
  return shell.screen<InstructionLayer>();
}

// The sprites of the running scene showing `art` (through its file name).
std::vector<Node*> showing(Shell& shell, const char* art) { return shell.host.findByImage(Tools::imageName(art)); }

}  // namespace

// A 1280 x 800 window: the layout box is 1066.67 x 800 (gX = gY = gS = 25/24), set in its middle.
TEST(ShellInstruction, FiveNextsStepThroughTheSixPages) {
  Shell shell(Size(1280, 800));
  InstructionLayer* inst = openInstructions(shell);
  ASSERT_NE(inst, nullptr);
  // The window's height is the tighter fit, 800 / 768 against 1280 / 1024, so it sets one scale
  // for both axes.
  const float gX = 800 / 768.0f, gY = gX, gS = gX;
  // Expected button offsets from the design centre (512, 384), in design units. Entry 0 is a
  // filler so that the index is the page number, and page 6 has no nextX to check because Next is
  // hidden there.
  struct Page {
    bool nextShown;
    float nextX, doneX, dy;
    bool arrow;
  } pages[7] = {
      {},
      {true, 178, -182, 26, false},
      {true, 193, -202, 86, true},
      {true, 201, -202, 61, false},
      {true, 201, -202, 51, false},
      {true, 201, -202, 66, false},
      {false, 0, -202, 86, false},
  };
  // Drops the sounds recorded on the way here, so the count after the loop covers only the taps
  // made inside it.
  shell.host.audio().clear();
  for (int page = 1; page <= 6; ++page) {
    SCOPED_TRACE(page);
    const Page& p = pages[page];
    EXPECT_EQ(inst->m_nPage, page);
    const std::string text = "inst_txt_" + std::to_string(page);
    ASSERT_NE(inst->m_pTextSprite, nullptr);
    EXPECT_EQ(inst->m_pTextSprite->getImage(), Tools::imageName(text));
    // The middle of the layout box: half of 1066.67 and half of 800.
    EXPECT_EQ(inst->m_pTextSprite->getPosition(), Point(1600.f / 3, 400));
    EXPECT_FLOAT_EQ(inst->m_pTextSprite->getScale(), gS);
    for (int other = 1; other <= 6; ++other)  // the previous page's text is gone
      EXPECT_EQ(showing(shell, ("inst_txt_" + std::to_string(other)).c_str()).size(), other == page ? 1u : 0u);
    EXPECT_EQ(inst->m_pArrow->isVisible(), p.arrow);
    EXPECT_EQ(inst->m_pArrow->getPosition(), Point(1600.f / 3, 120 * gY));  // the arrow never moves

    EXPECT_TRUE(inst->m_pDoneItem->isVisible());
    // On page 1, Done is expected at x = 533.33 - 182 * 25/24 = 343.75 and y = 400 + 26 * 25/24 =
    // 427.08.
    EXPECT_FLOAT_EQ(inst->m_pDoneItem->getPositionX(), 512 * gX + p.doneX * gS);
    EXPECT_FLOAT_EQ(inst->m_pDoneItem->getPositionY(), 384 * gY + p.dy * gS);
    EXPECT_EQ(inst->m_pNextItem->isVisible(), p.nextShown);
    if (p.nextShown) {
      EXPECT_FLOAT_EQ(inst->m_pNextItem->getPositionX(), 512 * gX + p.nextX * gS);
      EXPECT_FLOAT_EQ(inst->m_pNextItem->getPositionY(), 384 * gY + p.dy * gS);
    }
    // This tap is what moves the screen on to the page the next pass expects. The position is read
    // afresh each time because Next shifts between pages.
    shell.tapAt(inst->m_pNextItem->getPosition());  // on page 6 Next is hidden: the tap misses
  }
  EXPECT_EQ(shell.host.audio().effects().size(), 5u);  // one click per Next that was there
  EXPECT_EQ(inst->m_nPage, 6);

  // Page 6 ignores any further Next (it still clicks, as every handler does).
  inst->onClickNext(nullptr);
  EXPECT_EQ(inst->m_nPage, 6);
  EXPECT_EQ(inst->m_pTextSprite->getImage(), Tools::imageName("inst_txt_6"));
  EXPECT_FALSE(inst->m_pNextItem->isVisible());
  EXPECT_EQ(shell.screen<InstructionLayer>(), inst);
}

TEST(ShellInstruction, ButtonsOfPageOneOnTheDesignWindow) {
  Shell shell;
  InstructionLayer* inst = openInstructions(shell);
  ASSERT_NE(inst, nullptr);
  // The scale is 1 here, so the page 1 offsets apply directly: 512 - 182 = 330, 512 + 178 = 690
  // and 384 + 26 = 410.
  EXPECT_EQ(inst->m_pDoneItem->getPosition(), Point(330, 410));
  EXPECT_EQ(inst->m_pNextItem->getPosition(), Point(690, 410));
  Node* menu = inst->m_pDoneItem->getParent();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getZOrder(), 2);
  // Fatal, because the two lines after it index the children. Page 1 has just these two, Done
  // added before Next.
  ASSERT_EQ(menu->getChildren().size(), 2u);
  EXPECT_EQ(menu->getChildren()[0], inst->m_pDoneItem);
  EXPECT_EQ(menu->getChildren()[1], inst->m_pNextItem);
}

TEST(ShellInstruction, MockUpOfTheTableNeverReactsToTouches) {
  Shell shell(Size(1280, 800));
  InstructionLayer* inst = openInstructions(shell);
  ASSERT_NE(inst, nullptr);
  const float W = 3200.f / 3, H = 800, gX = 800 / 768.0f, gY = gX, gS = gX;

  auto one = [&](const char* art) -> Sprite* {
    // A wrong count is recorded without stopping, since a fatal assertion cannot be used in a
    // lambda that returns a value. The result may be null, so callers check it.
    std::vector<Node*> found = showing(shell, art);
    EXPECT_EQ(found.size(), 1u) << art;
    return found.empty() ? nullptr : dynamic_cast<Sprite*>(found[0]);
  };
  Sprite* felt = one("Play_play_bg");
  Sprite* bankroll = one("Play_bankroll");
  Sprite* pause = one("Play_btn_pause1");
  Sprite* bubble = one("dlg_bubble");
  ASSERT_TRUE(felt && bankroll && pause && bubble);
  EXPECT_FLOAT_EQ(felt->getScaleX(), gX);
  EXPECT_FLOAT_EQ(felt->getScaleY(), gY);
  EXPECT_EQ(felt->getZOrder(), -10);
  const Size b = bankroll->getContentSize();
  // The whole offset is scaled, half the picture included: the box sits 20 design units from the
  // left edge and 3 from the top, with y counted upwards.
  EXPECT_FLOAT_EQ(bankroll->getPositionX(), (b.width / 2 + 20) * gX);
  EXPECT_FLOAT_EQ(bankroll->getPositionY(), (768 - (b.height / 2 + 3)) * gY);
  const Size p = pause->getContentSize();
  // Unlike the bankroll box, only the margins are scaled here; half the picture's size is taken
  // off as it is.
  EXPECT_FLOAT_EQ(pause->getPositionX(), W - 10 * gX - p.width / 2);
  EXPECT_FLOAT_EQ(pause->getPositionY(), H - 5 * gY - p.height / 2);
  // Negative coordinates put the bubble outside the layout box, so it exists but is out of view.
  EXPECT_EQ(bubble->getPosition(), Point(-100, -100));

  // The fixed balance, beside the bankroll box.
  Label* coins = nullptr;
  // Looks at direct children only and keeps the last label found.
  for (Node* child : inst->getChildren())
    if (auto* label = dynamic_cast<Label*>(child)) coins = label;
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->getString(), "20000");
  EXPECT_EQ(coins->getFontName(), "Arial Rounded MT Bold");
  EXPECT_FLOAT_EQ(coins->getFontSize(), 20 * gS);
  EXPECT_FLOAT_EQ(coins->getPositionX(), bankroll->getPositionX() + 40 * gX);
  EXPECT_FLOAT_EQ(coins->getPositionY(), bankroll->getPositionY() + 4 * gY);
  EXPECT_EQ(coins->getZOrder(), 2);

  // The rack runs right to left from chip 1, each chip its own scaled width plus 3 gX further on.
  float x = 512 * gX + 225 * gS - 65 * gS;
  // x starts at 533.33 + (225 - 65) * 25/24 = 700, the centre expected for the first chip.
  for (int i = 0; i < table_layout::kChipCount; ++i) {
    Sprite* chip = one(("Play_Bet button_" + std::to_string(table_layout::kChipValues[i])).c_str());
    ASSERT_NE(chip, nullptr);
    // The step uses this chip's own width, not half of each neighbour's, so it must be taken
    // before the position is compared. Repeated subtraction gathers rounding error, hence the
    // tolerance below.
    if (i > 0) x -= chip->getContentSize().width * gS + 3 * gX;
    EXPECT_NEAR(chip->getPositionX(), x, 1e-3) << table_layout::kChipValues[i];
    EXPECT_FLOAT_EQ(chip->getPositionY(), 30 * gY);
    EXPECT_FLOAT_EQ(chip->getScale(), gS);
  }

  shell.host.audio().clear();
  for (Sprite* n : {pause, bankroll, one("Play_Bet button_25")}) shell.tapAt(n->getPosition());
  // A long vertical drag as well as taps, since a screen could ignore one and still answer the
  // other.
  shell.host.touchDown(640, 200);
  shell.host.touchMove(640, 600);
  shell.host.touchUp(640, 600);
  shell.host.frame();
  EXPECT_TRUE(shell.host.audio().effects().empty());
  EXPECT_EQ(shell.screen<InstructionLayer>(), inst);
  EXPECT_EQ(inst->m_nPage, 1);
}

TEST(ShellInstruction, DoneReturnsToANewMenuWithItsMusicAndALaterVisitStartsAtPageOne) {
  Shell shell;
  InstructionLayer* inst = openInstructions(shell);
  ASSERT_NE(inst, nullptr);
  shell.tapAt(inst->m_pNextItem->getPosition());
  shell.tapAt(inst->m_pNextItem->getPosition());
  // Being past page 1 is what gives the later check for page 1 its meaning.
  ASSERT_EQ(inst->m_nPage, 3);
  shell.host.audio().clear();

  shell.tapAt(inst->m_pDoneItem->getPosition());
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  // The menu is already in place after the tap, with no fade still running.
  EXPECT_FALSE(Director::shared().isInTransition());
  const auto& events = shell.host.audio().events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].op, "effect");     // Done's click first
  EXPECT_EQ(events[1].op, "stopMusic");  // then the menu music from its beginning
  EXPECT_EQ(events[2].op, "music");
  EXPECT_EQ(events[2].file, "music_main.mp3");

  shell.tapAt(menu->m_pInstructionItem->getPosition());
  // Looked up again because the earlier pointer belongs to the screen that Done left.
  inst = shell.screen<InstructionLayer>();
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->m_nPage, 1);
  EXPECT_EQ(inst->m_pTextSprite->getImage(), Tools::imageName("inst_txt_1"));
}

TEST(ShellInstruction, TheLastPageOffersTheGuidedRollAtTheTable) {
  Shell shell;
  InstructionLayer* inst = openInstructions(shell);
  ASSERT_NE(inst, nullptr);
  for (int page = 1; page < 6; ++page) {
    // Checked before each of the five taps, so the item may appear only on reaching page 6.
    EXPECT_EQ(inst->m_pGuidedItem, nullptr) << "page " << page;
    shell.tapAt(inst->m_pNextItem->getPosition());
  }
  ASSERT_NE(inst->m_pGuidedItem, nullptr);
  shell.tapAt(inst->m_pGuidedItem->getPosition());
  PlayLayer* table = shell.screen<PlayLayer>();
  ASSERT_NE(table, nullptr);
  // The offer is present but no lesson is set, so arriving at the table does not start the lesson
  // by itself.
  EXPECT_NE(table->view().offer, nullptr) << "the table offers the guided roll";
  EXPECT_EQ(table->view().lesson, nullptr);
}
