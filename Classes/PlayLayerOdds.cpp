// PlayLayerOdds.cpp - the table's meter of the expected net result of everything staked: what the
// stakes on the table bring on average, in coins, until every one of them is decided (BetOdds).
#include "BetOdds.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/String.h"

using namespace engine;

void PlayLayer::createExpectedMeter() {
  // On the top bar, right of the bankroll box: no printed part of the felt is under it.
  m_pExpectedLabel = Label::create("Expected: 0.0 coins", "Arial Rounded MT Bold", 20 * g_rSMin * 4 / 5);
  m_pExpectedLabel->setAnchorPoint(Point(0, 0.5f));
  m_pExpectedLabel->setPosition(m_fBankrollRight + 16 * g_rSMin, m_ptBankroll.y);
  m_pExpectedLabel->setColor(Color3B(251, 244, 220));
  addChild(m_pExpectedLabel, 2);
  m_nExpectedStakes[0] = 1;  // nothing worked out yet
  refreshExpectedMeter();
}

PointState PlayLayer::pointState() const {
  PointState p;
  p.pointOn = m_bPointOn;
  p.point = m_nPoint;
  p.comePointOn = m_bComePointOn;
  p.comePoint = m_nComePoint;
  return p;
}

void PlayLayer::refreshExpectedMeter() {
  if (!m_pExpectedLabel || m_bAdding || m_nState == kGameStateResult) return;
  Stakes stakes{};
  for (int k = 1; k <= kBetKindCount; ++k) stakes[k] = *betCounter(k);
  const std::array<int, 4> points{m_bPointOn ? 1 : 0, m_nPoint, m_bComePointOn ? 1 : 0, m_nComePoint};
  if (stakes == m_nExpectedStakes && points == m_nExpectedPoints) return;
  m_nExpectedStakes = stakes;
  m_nExpectedPoints = points;
  double expected = expectedNet(pointState(), stakes);
  if (expected > -0.05 && expected < 0.05) expected = 0;  // no "-0.0"
  m_pExpectedLabel->setString(format("Expected: %.1f coins", expected));
}
