// PauseNode.h - the table's pause overlay: the mask over the table, the panel, and on the panel a
// column of rows (buttons, switches, lines of text), with the keys' help line below the panel.
//
// A row is added with addButton, addSwitch or addLine, at the column's foot or at a given place.
// The column starts below the panel's heading; each row keeps a gap (design points from the middle
// of the row above to its own) and the column is laid out again as rows come: when the rows do not
// fit above the panel's foot, the gaps shrink alike, and the rows with them where a gap would let
// two rows touch, so that no row covers another at any window shape. A row that is hidden keeps its
// place. The overlay's parts are shown and hidden through show(), when the table's state changes.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class PauseNode : public engine::Node {
 public:
  static PauseNode* create();
  bool init() override;

  /// At the column's foot (or at row `at`, 0 the top): a button of two pictures (normal, pressed)
  /// whose press runs `onPress`. `gap`: design points from the row above (0: from the rows' heights).
  engine::MenuItemImage* addButton(const std::string& normal, const std::string& pressed,
                                   engine::MenuItem::Callback onPress, int at = -1, float gap = 0);
  /// A switch of two pictures (off, on) showing `on`; a press flips it, then runs `onChange`.
  engine::MenuItemToggle* addSwitch(const std::string& off, const std::string& on, bool isOn,
                                    engine::MenuItem::Callback onChange, int at = -1, float gap = 0);
  /// A menu item of the owner's making (`height` design points tall, drawn at the window's size).
  engine::MenuItem* addItem(engine::MenuItem* item, float height, int at = -1, float gap = 0);
  /// A line of text in the column, hidden until its owner shows it.
  engine::Label* addLine(const std::string& text, float fontSize, const engine::Color3B& color, int at = -1,
                         float gap = 0);
  /// The keys' help line, below the panel (shrunk to the window's width if need be).
  engine::Label* setKeysLine(const std::string& text, float fontSize, const engine::Color3B& color);

  /// Shows or hides the mask, the panel and its buttons; the keys line with them if `keysLine`.
  void show(bool shown, bool keysLine);
  bool isShown() const { return m_bShown; }
  bool keysLineShown() const { return m_bKeysShown; }

  engine::Sprite* mask() const { return m_pMask; }
  engine::Sprite* panel() const { return m_pPanel; }
  /// The menu of the buttons and switches (in the order they were added).
  engine::Menu* menu() const { return m_pMenu; }
  engine::Label* keysLine() const { return m_pKeysLine; }
  /// The column's rows, top to bottom.
  std::vector<engine::Node*> rows() const;

 private:
  struct Row {
    engine::Node* node = nullptr;
    float gap = 0;     // design points from the middle of the row above (0: from the heights)
    float height = 0;  // design points
    float scale = 1;   // the node's own scale at full size
  };
  void insert(engine::Node* node, float height, float scale, int at, float gap);
  void layout();

  engine::Sprite* m_pMask = nullptr;
  engine::Sprite* m_pPanel = nullptr;
  engine::Menu* m_pMenu = nullptr;
  engine::Label* m_pKeysLine = nullptr;
  std::vector<Row> m_rows;
  bool m_bShown = false;
  bool m_bKeysShown = false;
};
