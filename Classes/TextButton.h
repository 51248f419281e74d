// TextButton.h - a plain button: a tinted box with a line of text on it, for the pages' many
// small controls (steppers, switches of a word) where a picture of each would be out of place.
// The box is the white page picture tinted; pressed, it darkens.
#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

class TextButton : public engine::MenuItem {
 public:
  /// A `width` x `height` button (window points) with `text` in `fontSize` points.
  static TextButton* create(const std::string& text, float width, float height, float fontSize,
                            const engine::Color3B& color, std::function<void()> pressed);
  void setText(const std::string& text);
  const std::string& text() const { return m_pLabel->getString(); }
  void selected() override;
  void unselected() override;
  const char* typeName() const override { return "TextButton"; }
  std::string currentImage() const override { return "text:" + text(); }

 private:
  TextButton() = default;
  engine::Sprite* m_pBox = nullptr;
  engine::Label* m_pLabel = nullptr;
  engine::Color3B m_color;
};
