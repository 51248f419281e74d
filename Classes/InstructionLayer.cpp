// InstructionLayer.cpp
#include "InstructionLayer.h"

#include "Lesson.h"
#include "MainMenuLayer.h"
#include "PlayLayer.h"
#include "TableLayout.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/String.h"

using namespace engine;

namespace {

// A sprite of an art name at `pos`, scaled by `scale`, added to `layer` at `z`.
Sprite* addArt(Node* layer, const char* art, const Point& pos, float scale, int z) {
  Sprite* sprite = Sprite::create(Tools::imageName(art));
  sprite->setPosition(pos);
  sprite->setScale(scale);
  layer->addChild(sprite, z);
  return sprite;
}

// Where the buttons stand on a page, as design offsets from the centre (times g_rSMin).
struct PageLayout {
  float nextX, doneX, dy;  // Next at (512gX + nextX gS, 384gY + dy gS), Done likewise
  bool nextShown, arrowShown;
};
// Indexed by page number, so entry 0 is a filler: pages run from 1 to 6. Entry 1 places the
// buttons at the start, and onClickNext applies the later ones. Where nextShown is false, nextX is
// not read.
const PageLayout kPages[7] = {
    {0, 0, 0, false, false},      {178, -182, 26, true, false},  // 1
    {193, -202, 86, true, true},                                 // 2
    {201, -202, 61, true, false},                                // 3
    {201, -202, 51, true, false},                                // 4
    {201, -202, 66, true, false},                                // 5
    {0, -202, 86, false, false},                                 // 6
};

// The centre follows each axis's own factor while the offset uses one factor for both, so the
// buttons' spacing is not distorted when the axes scale differently. With every factor at 1, Next
// on page 1 stands at (512 + 178, 384 + 26) = (690, 410).
Point buttonPoint(float dx, float dy) { return Point(512 * g_rX + dx * g_rSMin, 384 * g_rY + dy * g_rSMin); }

}  // namespace

Scene* InstructionLayer::scene() {
  Scene* scene = Scene::create();
  // A layer that fails to initialise leaves the scene empty, so the caller gets a scene either
  // way.
  if (InstructionLayer* layer = InstructionLayer::create()) scene->addChild(layer);
  return scene;
}

InstructionLayer* InstructionLayer::create() { return engine::initAndAutorelease(new InstructionLayer()); }

InstructionLayer::~InstructionLayer() { removeAllChildrenWithCleanup(true); }

bool InstructionLayer::init() {
  if (!Layer::init()) return false;
  initVariable();
  initImages();
  initMenuItem();
  return true;
}

void InstructionLayer::initVariable() { m_nPage = 1; }

void InstructionLayer::initImages() {
  const float W = g_winSize.width, H = g_winSize.height;
  const float gX = g_rX, gY = g_rY, gS = g_rSMin;
  const Point centre(W / 2, H / 2);

  Sprite* felt = addArt(this, "Play_play_bg", centre, 1, -10);
  // Replaces the uniform scale of 1 given above: the background stretches on each axis separately,
  // while the pieces on it keep their proportions through gS.
  felt->setScaleX(gX);
  felt->setScaleY(gY);
  Sprite* table = addArt(this, "Play_play_te", centre, 1, -10);
  table->setScaleX(gX);
  table->setScaleY(gY);

  Sprite* bankroll = addArt(this, "Play_bankroll", Point(), gS, -10);
  // The box is first put at the origin because its place depends on the picture's size, known only
  // once the sprite exists.
  const Size b = bankroll->getContentSize();
  bankroll->setPosition((b.width / 2 + 20) * gX, (768 - (b.height / 2 + 3)) * gY);
  Label* coins = Label::create("20000", "Arial Rounded MT Bold", 20 * gS);
  coins->setPosition(bankroll->getPositionX() + 40 * gX, bankroll->getPositionY() + 4 * gY);
  addChild(coins, 2);

  addArt(this, "Play_Bet", centre, gS, 1);
  addArt(this, "dlg_bubble", Point(-100, -100), gS, 3);  // parked off screen on this screen
  addArt(this, "Play_Bet buttons_ba", Point(512 * gX - 40 * gS, 30 * gY), gS, 1);
  addArt(this, "Play_to bet", Point(512 * gX + 225 * gS, 384 * gY - 349 * gS), gS, 1);

  Sprite* pause = addArt(this, "Play_btn_pause1", Point(), gS, 1);
  const Size p = pause->getContentSize();
  pause->setPosition(W - 10 * gX - p.width / 2, H - 5 * gY - p.height / 2);

  // The chip rack runs from right to left, 3 gX apart, starting at chip 1.
  float x = 512 * gX + 225 * gS - 65 * gS;
  for (int i = 0; i < table_layout::kChipCount; ++i) {
    Sprite* chip = addArt(this, format("Play_Bet button_%d", table_layout::kChipValues[i]).c_str(), Point(), gS, 1);
    // The first chip stands at the starting x; each later one moves left by its own scaled width
    // plus the gap. With all factors at 1 the first is at 672, and a next chip 60 wide would stand
    // at 672 - 63 = 609.
    if (i > 0) x -= chip->getContentSize().width * gS + 3 * gX;
    chip->setPosition(x, 30 * gY);
  }

  // showText removes whatever this points to, so it must be null before the first call, which then
  // only adds.
  m_pTextSprite = nullptr;
  showText(1);
  m_pArrow = addArt(this, "inst_arrow", Point(W / 2, 120 * gY), gS, 1);
  m_pArrow->setVisible(false);
}

void InstructionLayer::initMenuItem() {
  const std::string done = Tools::imageName("inst_btn_done");
  m_pDoneItem = MenuItemImage::create(done, done, this, &InstructionLayer::onClickDone);
  m_pDoneItem->setPosition(buttonPoint(kPages[1].doneX, kPages[1].dy));
  m_pDoneItem->setScale(g_rSMin);

  const std::string next = Tools::imageName("inst_btn_next");
  m_pNextItem = MenuItemImage::create(next, next, this, &InstructionLayer::onClickNext);
  m_pNextItem->setPosition(buttonPoint(kPages[1].nextX, kPages[1].dy));
  m_pNextItem->setScale(g_rSMin);

  Menu* menu = Menu::create({m_pDoneItem, m_pNextItem});
  menu->setPosition(0, 0);
  addChild(menu, 2);
}

void InstructionLayer::showText(int page) {
  // The old picture leaves the layer before the pointer is overwritten; otherwise it would stay on
  // screen under the new page.
  if (m_pTextSprite) removeChild(m_pTextSprite, true);
  m_pTextSprite = Sprite::create(Tools::imageName(format("inst_txt_%d", page)));
  m_pTextSprite->setPosition(g_winSize.width / 2, g_winSize.height / 2);
  m_pTextSprite->setScale(g_rSMin);
  addChild(m_pTextSprite, 1);
}

void InstructionLayer::onClickNext(Ref*) {
  play_effect(nullptr);
  // Keeps the index inside kPages, whose last entry is 6, and keeps a second Guided roll button
  // from being made. The sound comes first, so it plays even when the page does not change.
  if (m_nPage >= 6) return;  // the last page has nowhere to go
  ++m_nPage;
  const PageLayout& page = kPages[m_nPage];
  m_pArrow->setVisible(page.arrowShown);
  m_pNextItem->setVisible(page.nextShown);
  if (page.nextShown) m_pNextItem->setPosition(buttonPoint(page.nextX, page.dy));
  m_pDoneItem->setVisible(true);
  m_pDoneItem->setPosition(buttonPoint(page.doneX, page.dy));
  showText(m_nPage);
  if (m_nPage == 6) {
    // On the last page, between Done and where Next stood: the table, offering the guided roll.
    m_pGuidedItem = wordButton("Guided roll", g_rSMin, [](Ref*) {
      play_effect(nullptr);
      Director::shared().replaceScene(PlayLayer::sceneOfferingGuidedRoll());
    });
    // Must be the factor given to wordButton, which scales its word by the inverse so that the
    // text keeps its size on screen.
    m_pGuidedItem->setScale(g_rSMin);
    m_pGuidedItem->setPosition(buttonPoint(0, page.dy));
    // Joins the menu that holds Done and Next; that menu stands at (0, 0), so the result of
    // buttonPoint serves unchanged.
    m_pDoneItem->getParent()->addChild(m_pGuidedItem);
  }
}

void InstructionLayer::onClickDone(Ref*) {
  play_effect(nullptr);
  Director::shared().replaceScene(MainMenuLayer::scene());
}
