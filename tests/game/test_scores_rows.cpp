// The High Scores page draws as many rows as there are scores: a band behind every other one and
// nothing below the last.
#include <gtest/gtest.h>

#include "HighScores.h"
#include "LeaderboardLayer.h"
#include "TableFixture.h"

using testing_support::TableFixture;

TEST(ScoresRows, OnlyTheRowsThereAreAreDrawn) {
  TableFixture t;  // a running scene for the page
  HighScores& scores = *HighScores::shared();
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    scores.open("");
    for (int i = 0; i < n; ++i) scores.submit(1000 * (i + 1), "2026-12-25");
    ASSERT_TRUE(LeaderboardLayer::show());
    auto* page = dynamic_cast<LeaderboardLayer*>(PageLayer::current());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_rows.size(), static_cast<size_t>(n));
    int bands = 0;
    for (size_t i = 0; i < page->m_rows.size(); ++i) {
      EXPECT_EQ(page->m_rows[i].band != nullptr, i % 2 == 0) << "row " << i;
      bands += page->m_rows[i].band ? 1 : 0;
    }
    // Every sprite on the page besides the mask's and the panel is a row's band.
    int sprites = 0;
    for (const engine::Node* child : page->getChildren())
      if (dynamic_cast<const engine::Sprite*>(child) && child != page->m_pPanel) ++sprites;
    EXPECT_EQ(sprites, bands);
    PageLayer::closeCurrent();
    scores.close();
  }
}
