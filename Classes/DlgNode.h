// DlgNode.h - the bet dialog: the bet's name, what is on it, what it pays, its rule, and the
// Bet and Remove Bets buttons.
//
// The buttons only raise g_bClickDlgBet / g_bClickDlgRemoveBet; the table's frame step serves
// them. Touches the table forwards from inside the dialog make its content bounce.
#pragma once

#include <string>

#include "CrapsRules.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

class ClippingNode;

class DlgNode : public engine::Layer {
 public:
  /// A dialog for the kind in g_betType; `points` is the table's point state, which the line of
  /// what a coin staked here brings back is worked out from.
  static DlgNode* create(const PointState& points = PointState());
  ~DlgNode() override;
  void update(float dt) override;
  bool init() override;

  void onClickBet(engine::Ref* sender);
  void onClickRemoveBet(engine::Ref* sender);
  void ccTouchBegan(const engine::Point& p);
  void ccTouchMoved(const engine::Point& p);
  void ccTouchEnded(const engine::Point& p);

  /// The texts of kind k's dialog (tests read them without building a dialog).
  static const char* titleText(int k);
  static const char* paysFormat(int k);
  static const char* ruleText(int k);
  /// What a coin staked on kind k from `points` does on average, in words: what one coin there
  /// alone comes back as, or, where the kinds already staked (`stakes`) make one more coin there
  /// change the table's expected net result by something else (kinds sharing the line point or
  /// the come point), that change.
  static std::string costText(int k, const PointState& points, const Stakes& stakes);
  /// `text` on two lines, broken at the space nearest its middle (as it is without a space).
  static std::string twoLines(const std::string& text);

  engine::Sprite* m_pBackground = nullptr;
  engine::Label* m_pTitleLabel = nullptr;
  engine::Node* m_pContent = nullptr;
  ClippingNode* m_pClip = nullptr;
  engine::Label* m_pHeadingLabel = nullptr;
  engine::Label* m_pRollInfoLabel = nullptr;
  engine::Label* m_pActionLabel = nullptr;
  engine::Sprite* m_pBetRowBg = nullptr;
  engine::Label* m_pBetLabel = nullptr;
  engine::Label* m_pPaysLabel = nullptr;
  engine::Label* m_pRuleLabel = nullptr;
  engine::Label* m_pCostLabel = nullptr;
  engine::MenuItemImage* m_pBetItem = nullptr;
  engine::MenuItemImage* m_pRemoveItem = nullptr;
  engine::Point m_ptTouch;
  engine::Point m_ptTouchPrev;
  float m_fScrollSpeed = 0.f;
  engine::Rect m_rcTouch;

 private:
  DlgNode() = default;
  PointState m_points;
  float m_fW = 0.f;
  float m_fH = 0.f;
};
