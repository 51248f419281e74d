// GLRenderer.h - the OpenGL ES 2.0 backend of the renderer (GLSL ES 1.00).
//
// Pictures are packed into atlas pages as they load, so that quads of many pictures share one
// texture and draw in one call: when a frame begins, the pages the texture cache's loading workers
// finished are collected and every picture the cache decoded since the last frame is placed on a
// page (tallest first), its CPU copy is dropped, and only pictures larger than `atlasMaxPicture` on
// a side and the asset build's atlas pages get a texture of their own. In-memory textures (glyph
// atlases) are placed the same way but keep their pixels; they are uploaded again whenever their
// generation changes. A small picture from a file that a frame drew from another page than most of
// its quads gets a copy on that page (a GPU copy, made after the frame), so a picture shared by two screens
// joins the batches of each. A frame is recorded as a list of batches (consecutive quads of one texture
// under one scissor box) and submitted when it ends, with premultiplied-alpha blending
// (ONE, ONE_MINUS_SRC_ALPHA). A frame ended without submitting is recorded the same
// way (uploads, copies and statistics included) and only its drawing is left out. The quads a
// frame begins with that are the same as the previous frame's (the same corners, textures and
// scissor boxes) are drawn once into a kept texture of the view's size when they cover more than
// a screen and a quarter of pixels, and from then on replaced by that texture drawn as one opaque,
// unblended quad while frames keep beginning with them and no texture they sample changed: the
// same pixels for far fewer shaded. Filled polygons
// share the batches through a white texel on the first page; outlines are drawn as one-pixel quads.
//
// The renderer draws into whatever framebuffer is bound when the frame ends (a window's, or an
// offscreen context's) and needs a current GL ES 2.0 context for `init`, every frame and
// `contextRestored`. Its GL objects (shader, vertex buffer, first atlas page) are built when a
// frame first has a picture to upload or something to draw; frames before that only clear. When
// the host loses its context, `contextLost` forgets every GL object (they died with the context)
// and makes no GL call until `contextRestored`, which builds them again and re-uploads every
// cached picture (its file decoded again, the host's page uploaded again, an in-memory texture
// such as a label's glyphs from the pixels it keeps), so the next frame draws what it would have.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Renderer.h"

namespace engine {

class GLRenderer : public Renderer {
 public:
  /// The default border: the table's felt, darkened.
  static constexpr Color4F kBorderColor{0.055f, 0.200f, 0.106f, 1.f};
  struct Options {
    /// Side of an atlas page in pixels.
    int atlasPageSize = 2048;
    /// Pictures wider or taller than this get a texture of their own.
    int atlasMaxPicture = 1024;
    /// Colour the frame is cleared to (straight alpha).
    Color4F clearColor{0.f, 0.f, 0.f, 1.f};
    /// Colour of the border around the view when the framebuffer is of another shape (a quiet
    /// dark felt, so a wide or upright window frames the table rather than showing black bars).
    Color4F borderColor{kBorderColor};
    /// Keep the start that frames share (the quads a frame begins with, the same corners from the
    /// same textures as the frame before) in a texture of the view's size and draw it as one opaque
    /// quad while it stays the same; off, every quad is drawn every frame (benchmarks compare).
    bool keepUnchangedStart = true;
  };

  GLRenderer();
  explicit GLRenderer(const Options& options);
  ~GLRenderer() override;

  /// Checks that a GL context is current; false and a reason when none is. The shader and
  /// buffers are built when first needed (see above).
  bool init(std::string* error = nullptr);
  /// Why the shader could not be built, once a frame tried; empty while all is well. Frames then
  /// show only the clear colour, so a host should end with this message.
  const std::string& failure() const;

  void contextLost() override;
  void contextRestored() override;
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void forgetTexture(Texture* texture) override;
  void prepareTextures() override;

  /// Size in pixels of the framebuffer drawn to, when it differs from the view's points times the
  /// content scale (a window resized, made full screen or of a high-density display); 0 x 0 goes
  /// back to that default. The scene is drawn at the framebuffer's own resolution, scaled to fit
  /// with its aspect kept and centred (engine::fitLetterbox in whole pixels); the rest is the
  /// border colour, scissor boxes follow and `readPixels` reads the whole framebuffer.
  void setFramebufferSize(int widthPx, int heightPx);

  /// Atlas pages the host decoded and uploaded itself (TextureCache::setHostPages): `upload` gets
  /// the page's file and size in pixels and gives the GL texture that holds it (premultiplied RGBA,
  /// the renderer's sampling), which the renderer then owns; 0 when the host has none, and the
  /// page's file is then decoded as any other.
  void setPageUploader(std::function<unsigned(const std::string& file, int width, int height)> upload);

  /// Atlas pages in use.
  int atlasPages() const;
  /// Pictures uploaded since the renderer was created (atlas slots and own textures).
  int uploads() const { return m_uploads; }
  /// Shader builds since the renderer was created (1 once something was drawn, plus one per
  /// restored context).
  int shaderBuilds() const { return m_shaderBuilds; }
  /// True when `texture` currently lives on an atlas page.
  bool isInAtlas(Texture* texture) const;

 protected:
  void onBeginFrame(const Size& points, float contentScale) override;
  void onQuads(Texture* texture, const Quad* quads, int count) override;
  void onPolygon(const Point* points, int count, const Color4F& color, bool filled) override;
  void onScissor(const ScissorBox& box) override;
  FrameStats onEndFrame(bool submit) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
  int m_uploads = 0;
  int m_shaderBuilds = 0;
};

}  // namespace engine
