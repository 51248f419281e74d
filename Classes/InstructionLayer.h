// InstructionLayer.h - the instruction screen: six text pages over a still mock-up of the table.
//
// The mock-up (felt, table art, bankroll box with a fixed "20000", chip rack, pause button) never
// reacts to touches. Next steps forward one page (1 to 6, never back) and moves the buttons; the
// arrow shows on page 2 only; page 6 hides Next and shows Guided roll (the table, offering the
// guided roll). Done returns to a new main menu from any page.
#pragma once

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class InstructionLayer : public engine::Layer {
 public:
  /// A new scene holding a new instruction layer (on page 1).
  static engine::Scene* scene();
  /// A new, initialised, autoreleased layer; null if the initialisation failed.
  static InstructionLayer* create();
  ~InstructionLayer() override;
  bool init() override;

  /// Page 1.
  void initVariable();
  /// The mock-up of the table, the text of page 1 and the (hidden) arrow.
  void initImages();
  /// Done and Next in one menu at z 2.
  void initMenuItem();

  /// Clicks, then steps to the next page (nothing on page 6).
  void onClickNext(engine::Ref* sender);
  /// Clicks, then replaces the scene at once with a new main menu.
  void onClickDone(engine::Ref* sender);

  /// Current page, 1 to 6.
  int m_nPage = 1;
  /// The text picture of the current page.
  engine::Sprite* m_pTextSprite = nullptr;
  engine::Sprite* m_pArrow = nullptr;
  engine::MenuItemImage* m_pDoneItem = nullptr;
  engine::MenuItemImage* m_pNextItem = nullptr;
  engine::MenuItemImage* m_pGuidedItem = nullptr;  ///< on page 6

 private:
  InstructionLayer() = default;
  /// Puts the text picture of `page` in place of the current one.
  void showText(int page);
};
