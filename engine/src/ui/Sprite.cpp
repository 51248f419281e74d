// Sprite.cpp - one picture as a quad.
#include "engine/Sprite.h"

#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

// Draws one texture over the node's content size, tinted by colour and opacity. A file name goes
// through the shared texture cache to setTexture, which swaps the reference the sprite owns and
// resizes the node to fit.
Sprite::Sprite() { setAnchorPoint(Point(0.5f, 0.5f)); }

Sprite::~Sprite() {
  if (m_texture) m_texture->release();
}

Sprite* Sprite::create() { return initAndAutorelease(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
  Sprite* s = create();
  if (s) s->setImage(file);
  return s;
}

void Sprite::setImage(const std::string& file) {
  m_file = file;
  setTexture(TextureCache::shared().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
  // Retaining before releasing keeps a texture alive when it is set again on the same sprite. Null
  // leaves the sprite empty, with nothing to draw.
  if (texture) texture->retain();
  if (m_texture) m_texture->release();
  m_texture = texture;
  setContentSize(texture ? texture->contentSize() : Size());
}

void Sprite::draw(Renderer& renderer) {
  if (!m_texture) return;
  const Size& s = getContentSize();
  const float a = m_opacity / 255.f;
  // Colours are multiplied by opacity here: 200 at opacity 128 becomes 100.
  const uint8_t r = static_cast<uint8_t>(m_color.r * a), g = static_cast<uint8_t>(m_color.g * a),
                b = static_cast<uint8_t>(m_color.b * a);
  Quad q;
  // Texture rows are stored top-down: v = 0 is the top of the picture.
  q.bl = {0, 0, 0, 1, r, g, b, m_opacity};
  q.br = {s.width, 0, 1, 1, r, g, b, m_opacity};
  q.tl = {0, s.height, 0, 0, r, g, b, m_opacity};
  q.tr = {s.width, s.height, 1, 0, r, g, b, m_opacity};
  renderer.drawQuad(m_texture, q);
}

}  // namespace engine
