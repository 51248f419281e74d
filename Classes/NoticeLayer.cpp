// NoticeLayer.cpp - the game's own notice: dimming mask, panel, title, text and OK button.
//
// Laid out like the pause overlay, in the 1024 x 768 design space of the window it opens in: the
// mask covers the window, the panel and the button keep their proportions (the smaller scale).
#include "NoticeLayer.h"

#include <algorithm>
#include <utility>

#include "ScreenControls.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace engine;

namespace {
// Panel art height (480 x 250) and the rows on it, in design points from its top edge.
constexpr float kPanelH = 250;
constexpr float kTitleRow = 44, kTextRow = 124, kOkRow = 196;
// Room for the text between the panel's rims.
constexpr float kTextRoom = 430;
}  // namespace

NoticeLayer* NoticeLayer::create(const std::string& title, const std::string& text, Dismissed onDismiss) {
  return initAndAutorelease(new NoticeLayer(title, text, std::move(onDismiss)));
}

NoticeLayer* NoticeLayer::current() {
  Scene* scene = Director::shared().getRunningScene();
  return scene ? dynamic_cast<NoticeLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

bool NoticeLayer::show(const std::string& title, const std::string& text, Dismissed onDismiss) {
  Scene* scene = Director::shared().getRunningScene();
  if (!scene) {
    logDebug("notice (no scene to show it on): %s: %s", title.c_str(), text.c_str());
    return false;
  }
  if (NoticeLayer* open = current()) scene->removeChild(open, true);
  scene->addChild(create(title, text, std::move(onDismiss)), kZOrder, kTag);
  announce(title + ". " + text);
  return true;
}

void NoticeLayer::showOwn(const std::string& title, const std::string& text, Dismissed onDismiss) {
  if (!Director::shared().getRunningScene()) return messageBox(title, text, std::move(onDismiss));
  messageBoxBackend().noteShownByGame(title, text);
  show(title, text, std::move(onDismiss));
}

bool NoticeLayer::init() {
  if (!Layer::init()) return false;
  setKeyboardEnabled(true);
  const Size win = Director::shared().getWinSize();
  const float sx = win.width / 1024.f, sy = win.height / 768.f, s = std::min(sx, sy);
  const Point centre(win.width * 0.5f, win.height * 0.5f);
  const float top = centre.y + kPanelH * 0.5f * s;

  Sprite* mask = Sprite::create(Tools::imageName("Pause_mask"));
  mask->setPosition(centre);
  mask->setScaleX(sx);
  mask->setScaleY(sy);
  addChild(mask, 0);

  m_pPanel = Sprite::create(Tools::imageName("Notice_ba"));
  m_pPanel->setPosition(centre);
  m_pPanel->setScale(s);
  addChild(m_pPanel, 1);

  m_pTitleLabel = Label::create(m_title, "Arial Rounded MT Bold", 34 * s);
  m_pTitleLabel->setColor(Color3B(233, 185, 73));
  m_pTitleLabel->setPosition(centre.x, top - kTitleRow * s);
  addChild(m_pTitleLabel, 2);

  m_pTextLabel = Label::create(m_text, "Arial", 21 * s);
  m_pTextLabel->setColor(Color3B(251, 244, 220));
  m_pTextLabel->setPosition(centre.x, top - kTextRow * s);
  const float width = m_pTextLabel->getContentSize().width;
  if (width > kTextRoom * s) m_pTextLabel->setScale(kTextRoom * s / width);  // a long text still fits
  addChild(m_pTextLabel, 2);

  m_pOkItem = MenuItemImage::create(Tools::imageName("Notice_btn_ok1"), Tools::imageName("Notice_btn_ok2"), this,
                                    &NoticeLayer::onClickOk);
  m_pOkItem->setPosition(centre.x, top - kOkRow * s);
  m_pOkItem->setScale(s);
  Menu* menu = Menu::create({m_pOkItem});
  menu->setPosition(0, 0);
  menu->setModal(true);  // every touch while the notice is open is its own
  addChild(menu, 3);
  return true;
}

void NoticeLayer::onClickOk(Ref*) {
  play_effect(nullptr);
  // The handler may open another notice: it runs once this one is gone.
  Dismissed dismissed = std::move(m_onDismiss);
  m_onDismiss = nullptr;
  RefGuard keep(this);
  removeFromParentAndCleanup(true);
  if (dismissed) dismissed();
}

bool NoticeLayer::keyPressed(Key key) {
  // The same press as a finger on OK.
  if (key == Key::Enter || key == Key::Escape) Director::shared().pressItem(m_pOkItem);
  return true;
}
