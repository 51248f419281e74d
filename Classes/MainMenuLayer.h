// MainMenuLayer.h - the main menu: splash art, four buttons, the music and sound switches.
//
// Play leads to the table screen, Instruction to the instruction pages, High Scores sends the
// balance to the host's leaderboard and opens it, More Games opens the host's catalogue. The
// switches show the stored setting; the store, not the switch, holds the truth. Building a menu
// with music on (re)starts the menu music from its beginning.
#pragma once

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"

class MainMenuLayer : public engine::Layer {
 public:
  /// A new scene holding a new main menu.
  static engine::Scene* scene();
  /// A new, initialised, autoreleased layer; null if the initialisation failed.
  static MainMenuLayer* create();
  ~MainMenuLayer() override;
  bool init() override;

  /// The splash art (shared with the loading screen).
  void initImages();
  /// The buttons and switches in one menu at z 1, then the menu music if music is on.
  void initMenuItem();

  // Button handlers; each clicks first (if sound is on).
  void onPlay(engine::Ref* sender);
  void onInstruction(engine::Ref* sender);
  void onLeaderBoard(engine::Ref* sender);
  void onMoreGames(engine::Ref* sender);
  void onMusic(engine::Ref* sender);
  void onSound(engine::Ref* sender);

  // The items, owned by the screen's menu.
  engine::MenuItemImage* m_pPlayItem = nullptr;
  engine::MenuItemImage* m_pHighScoresItem = nullptr;
  engine::MenuItemImage* m_pMoreGamesItem = nullptr;
  engine::MenuItemImage* m_pInstructionItem = nullptr;
  engine::MenuItemToggle* m_pMusicToggle = nullptr;
  engine::MenuItemToggle* m_pSoundToggle = nullptr;

 private:
  MainMenuLayer() = default;
};
