// PageLayer.h - a full-window page over the running scene (high scores, statistics).
//
// The window is dimmed by the pause overlay's mask, which is also the page's one button: a tap
// anywhere closes the page. Its menu is modal, so no touch reaches the screen below while it is
// open, and the screen below keeps running (the table stays paused under its statistics). Pages
// are laid out in the 1024 x 768 design space of the window they open in, their panel keeping its
// proportions (the smaller scale), and sit below a notice so that one can still be read.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

class PageLayer : public engine::Layer {
 public:
  /// Tag of an open page in the running scene.
  static constexpr int kTag = 9001;
  /// Above every screen's layers, below the notice.
  static constexpr int kZOrder = 900;

  /// The page open in the running scene, or null.
  static PageLayer* current();
  /// Closes the open page (with the click) and returns whether one was open. The Escape key's
  /// handler calls this first, so Escape closes a page before it does anything else.
  static bool closeCurrent();

  /// Handler of the mask: removes the page.
  void onClickClose(engine::Ref* sender);
  /// Escape presses the mask, as a tap does; the page takes every key while it is open.
  bool keyPressed(engine::Key key) override;

  /// The tidy step (1, 2, 5, 10, 20, 50 ...) of a scale of four steps that spans `span`.
  static double quarterStep(double span);

  engine::MenuItemImage* m_pMaskItem = nullptr;
  engine::Sprite* m_pPanel = nullptr;

 protected:
  PageLayer() = default;
  /// Puts `page` over the running scene in place of an open one; false (and a log line) when no
  /// scene runs.
  static bool showPage(PageLayer* page);
  /// The mask and the panel picture `panelArt` at the window's centre.
  bool initPage(const std::string& panelArt);
  /// The window point of (x, y) in panel design points, y measured down from the panel's top.
  engine::Point atPanel(float x, float yFromTop) const;
  /// A label at a panel point; `anchor` as for nodes, `size` in design points.
  engine::Label* addText(const std::string& text, const char* font, float size, float x, float yFromTop,
                         const engine::Point& anchor, const engine::Color3B& color, int z = 2);
  /// A plain rectangle (the white picture tinted), `w` x `h` design points, its bottom-left corner
  /// at a panel point.
  engine::Sprite* addBox(float x, float yFromTop, float w, float h, const engine::Color3B& color, int z = 2);

  /// A straight line `width` design points thick between two panel points (a plot's segment).
  engine::Sprite* addSegment(const engine::Point& a, const engine::Point& b, float width, const engine::Color3B& color,
                             int z = 3);
  float m_fScale = 1.f;       // design points to window points
  engine::Point m_ptTopLeft;  // the panel's top-left corner in window points
};

/// The fonts and colours the pages share with the menu and the notice.
extern const char* const kPageTitleFont;  // "Arial Rounded MT Bold"
extern const char* const kPageTextFont;   // "Arial"
extern const engine::Color3B kPageGold;
extern const engine::Color3B kPageIvory;
