// LoadingLayer.h - the first screen: black, then the splash art, then a fade into the main menu.
//
// Creating the layer computes the screen metrics (Tools.h) and starts decoding the pictures' atlas
// pages on worker threads. One second later the splash art appears and the sounds, font sizes and
// shape files are prepared, a piece a frame; two seconds after that the pages are handed to the renderer and the screen
// fades through black, in one second, into a new main menu, so that nothing is decoded or uploaded during play. Where
// the host delivers the pages itself (the browser streams and decodes them), the second counts from when the splash's
// pictures are in, and the fade waits for every page: a slow link shows the black screen longer, never a half-drawn
// splash. A tap or a key at any point of it goes on to the menu at once, without the fade (once
// every page is in); without one the timeline runs as described.
#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

class LoadingLayer : public engine::Layer {
 public:
  /// A new scene holding a new loading layer. `toTable`: no splash and no menu; once every page
  /// is in and everything is prepared at once, the table replaces it (a test's way in).
  static engine::Scene* scene(bool toTable = false);
  /// A new, initialised, autoreleased layer; null if the initialisation failed.
  static LoadingLayer* create(bool toTable = false);
  bool init() override;
  void touchesBegan(const engine::TouchSet& touches) override;
  bool keyPressed(engine::Key key) override;

  /// One-shot timer at 1 s: adds the splash art, starts preparing sounds, fonts and shapes (a piece
  /// a frame), sets the 2 s timer to showNew.
  void showBack(float dt);
  /// One-shot timer at 3 s: finishes loading the pictures and fades through black into a new main menu.
  void showNew(float dt);

  /// Adds the splash art shared with the main menu (background, title, dice) at z 0.
  static void addSplashArt(engine::Node* layer);

 private:
  explicit LoadingLayer(bool toTable) : m_toTable(toTable) {}
  /// Every frame until every page is in, then everything prepared and the table (toTable).
  void waitToTable(float dt);
  /// Every frame until the splash's pictures are in, then the 1 s timer to showBack.
  void waitForSplash(float dt);
  /// Every frame until every page is in, then showNew.
  void waitForPages(float dt);
  /// Every frame from showBack on: the next piece of preparing sounds, fonts and shapes.
  void preloadNext(float dt);
  /// A tap or a key: the rest of the preparation now, then the menu without the fade.
  void skip();
  int m_preloadStep = 0;
  bool m_skipped = false;
  bool m_leaving = false;  // showNew ran: the menu comes as soon as the pages are in
  bool m_toTable = false;
};
