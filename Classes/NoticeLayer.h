// NoticeLayer.h - the game's own notice: a title, a text and an OK button over the running scene.
//
// The game shows its own notices with it (Out of Coins, More Games: `showOwn`), and hosts show it
// for a message box when the platform has none to show (the headless driver, a desktop whose
// system message box fails). It is modal: it dims the whole window, and its menu
// (with the OK button) is the topmost menu of the scene and takes every touch that begins while
// the notice is open, so none reaches the screen below; it also takes every key (Enter and Escape
// press OK). OK removes it and then runs the notice's dismissal handler. The game keeps running
// underneath.
#pragma once

#include <string>
#include <utility>

#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

class NoticeLayer : public engine::Layer {
 public:
  /// Tag of an open notice in the running scene.
  static constexpr int kTag = 9000;
  /// Above every layer a screen adds to its scene.
  static constexpr int kZOrder = 1000;

  /// Shows a notice over the running scene, in place of one already open (which is then never
  /// dismissed); false (and a log line) when no scene runs. `onDismiss` runs after OK.
  static bool show(const std::string& title, const std::string& text, engine::Dismissed onDismiss = {});
  /// One of the game's own notices: the host hears of it as of a message box (a scripted run's
  /// line, a test's record) and shows nothing of its own; without a scene it is a message box.
  static void showOwn(const std::string& title, const std::string& text, engine::Dismissed onDismiss = {});
  /// The notice open in the running scene, or null.
  static NoticeLayer* current();

  static NoticeLayer* create(const std::string& title, const std::string& text, engine::Dismissed onDismiss = {});
  bool init() override;
  void onClickOk(engine::Ref* sender);
  /// Every key is the notice's; Enter and Escape press OK.
  bool keyPressed(engine::Key key) override;

  engine::Sprite* m_pPanel = nullptr;
  engine::Label* m_pTitleLabel = nullptr;
  engine::Label* m_pTextLabel = nullptr;
  engine::MenuItemImage* m_pOkItem = nullptr;

 private:
  NoticeLayer(const std::string& title, const std::string& text, engine::Dismissed onDismiss)
      : m_title(title), m_text(text), m_onDismiss(std::move(onDismiss)) {}
  std::string m_title, m_text;
  engine::Dismissed m_onDismiss;
};
