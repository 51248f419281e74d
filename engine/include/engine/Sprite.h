// Sprite.h - a node that shows one picture.
//
// The content size is the picture's size in points. A missing picture gives an empty sprite (no
// content, nothing drawn) and one log line naming the file.
#pragma once

#include <string>

#include "engine/Node.h"

namespace engine {

class Texture;

class Sprite : public Node {
 public:
  /// A sprite showing the picture `file` (through the texture cache).
  static Sprite* create(const std::string& file);
  /// A sprite without a picture.
  static Sprite* create();
  ~Sprite() override;

  /// Replaces the picture; the content size follows the new picture.
  void setImage(const std::string& file);
  /// The file currently shown ("" when none).
  const std::string& getImage() const { return m_file; }
  Texture* getTexture() const { return m_texture; }

  void setColor(const Color3B& color) { m_color = color; }
  const Color3B& getColor() const { return m_color; }
  void setOpacity(unsigned char opacity) { m_opacity = opacity; }
  unsigned char getOpacity() const { return m_opacity; }

  void draw(Renderer& renderer) override;
  const char* typeName() const override { return "Sprite"; }

 protected:
  Sprite();

 private:
  void setTexture(Texture* texture);
  Texture* m_texture = nullptr;
  std::string m_file;
  Color3B m_color;
  unsigned char m_opacity = 255;
};

}  // namespace engine
