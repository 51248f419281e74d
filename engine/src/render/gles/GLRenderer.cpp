// GLRenderer.cpp - GL ES 2.0 backend: atlas pages, texture slots, batch recording, submission.
//
// Sections: shader - texture slots and handles - atlas pages - recording - submission - reload.
#include "engine/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "ShelfPacker.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
  v_texCoord = a_texCoord;
  v_color = a_color;
}
)";

const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

struct GLVertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(GLVertex) == 20, "vertex layout");

// Every renderer (and every reload of one) gets a serial of its own, so that a handle a texture
// kept from an earlier renderer or an earlier context is recognised as stale without being
// dereferenced.
std::atomic<uint32_t> g_serials{1};

constexpr int kWhiteSize = 4;        // the white block at the top-left of the first page
constexpr int kMaxCopied = 512;      // pictures larger than this are never copied to another page
constexpr int kCopiesPerFrame = 32;  // copies made after one frame at most

GLuint compile(GLenum type, const char* source, std::string* error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string("GL shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

struct GLRenderer::Impl {
  GLRenderer* self = nullptr;  // the renderer textures name as their holder
  // A picture's place on the GPU: an atlas slot or a texture of its own.
  struct Slot {
    Texture* owner = nullptr;  // identity only; never dereferenced through a stale handle
    bool live = false;
    int page = -1;              // atlas page, or -1 for an own texture
    GLuint texture = 0;         // GL texture drawn with (the page's, or its own)
    int x = 0, y = 0;           // padded top-left on the page
    int width = 0, height = 0;  // picture size in pixels
    float u0 = 0, v0 = 0, du = 1, dv = 1;
    uint64_t generation = 0;
    bool inMemory = false;  // a glyph atlas: not copied (a copy costs a frame as much as an upload)
    // Copies of the picture on other pages (see gather): same size, other place.
    struct Copy {
      int page, x, y;
      float u0, v0;
    };
    std::vector<Copy> copies;
  };
  struct Page {
    GLuint texture = 0;
    ShelfPacker packer;
    int live = 0;
  };
  struct Batch {
    GLuint texture;
    int page;  // atlas page, or -1
    int first, count;
    ScissorBox scissor;
  };

  Options options;
  uint32_t serial = 0;
  bool ready = false;   // init found a context
  bool built = false;   // the program, the buffer and the first page exist
  std::string failure;  // why building them failed (then nothing is drawn but the clear)
  GLuint program = 0;
  GLuint buffer = 0;
  GLint projection = -1;
  std::vector<Slot> slots;
  std::vector<int> freeSlots;
  std::vector<Page> pages;
  int pixelsWide = 0, pixelsHigh = 0;      // the view in pixels
  int framebufferW = 0, framebufferH = 0;  // what is drawn to, when set
  Size points;
  // The frame being recorded.
  std::vector<GLVertex> vertices;
  std::vector<Batch> batches;
  ScissorBox scissor;
  int quads = 0;
  bool batchOpen = false;
  int lastDecodeCount = -1;
  size_t lastCacheSize = 0;
  std::vector<uint8_t> scratch;
  // Atlas pictures drawn this frame (slot index, page drawn from), for gather.
  std::vector<std::pair<int, int>> drawn;
  GLuint copyFramebuffer = 0;
  int homePage = -1;  // the page most quads of the last frame came from
  std::function<unsigned(const std::string&, int, int)> pageUploader;

  // --- texture slots and handles ---------------------------------------------------------------

  // A handle holds the renderer's serial in the high half of a pointer's bits and the slot index
  // + 1 in the low half (32 bits each on 64-bit hosts, 16 in the browser's 32-bit memory).
  static constexpr unsigned kHalfBits = sizeof(uintptr_t) * 4;
  static constexpr uintptr_t kLowMask = (static_cast<uintptr_t>(1) << kHalfBits) - 1;
  static int indexOf(const void* handle) {
    return static_cast<int>((reinterpret_cast<uintptr_t>(handle) & kLowMask) - 1);
  }

  void* handleFor(int index) const {
    return reinterpret_cast<void*>(((static_cast<uintptr_t>(serial) & kLowMask) << kHalfBits) |
                                   static_cast<uintptr_t>(index + 1));
  }
  Slot* slotOf(const Texture* t) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(t->backendData);
    if (!h || (h >> kHalfBits) != (static_cast<uintptr_t>(serial) & kLowMask)) return nullptr;
    const size_t index = static_cast<size_t>(indexOf(t->backendData));
    if (index >= slots.size()) return nullptr;
    Slot& s = slots[index];
    return s.live && s.owner == t ? &s : nullptr;
  }
  int newSlot() {
    if (!freeSlots.empty()) {
      const int i = freeSlots.back();
      freeSlots.pop_back();
      slots[i] = Slot();
      return i;
    }
    slots.emplace_back();
    return static_cast<int>(slots.size()) - 1;
  }
  void releaseSlot(int index) {
    Slot& s = slots[index];
    if (!s.live) return;
    for (const Slot::Copy& c : s.copies)
      if (--pages[c.page].live == 0 && c.page != 0) pages[c.page].packer.reset();
    if (s.page >= 0) {
      Page& p = pages[s.page];
      if (--p.live == 0 && s.page != 0) p.packer.reset();
    } else if (s.texture) {
      glDeleteTextures(1, &s.texture);
    }
    s = Slot();
    freeSlots.push_back(index);
  }

  // --- atlas pages ---------------------------------------------------------------------------

  static GLuint makeTexture(int width, int height, const void* pixels) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return tex;
  }

  int addPage() {
    Page page;
    page.packer.reset(options.atlasPageSize);
    // The page's storage is allocated without a CPU copy; slots fill it with sub-image uploads.
    page.texture = makeTexture(options.atlasPageSize, options.atlasPageSize, nullptr);
    pages.push_back(std::move(page));
    return static_cast<int>(pages.size()) - 1;
  }

  // The first page starts with a white block that untextured polygons sample.
  void addWhitePage() {
    const int index = addPage();
    Page& p = pages[index];
    int x = 0, y = 0;
    p.packer.insert(kWhiteSize, kWhiteSize, x, y);
    std::vector<uint8_t> white(kWhiteSize * kWhiteSize * 4, 255);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, kWhiteSize, kWhiteSize, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    p.live = 1;  // the white block stays for the page's life
  }
  void whiteTexel(float& u, float& v) const { u = v = (kWhiteSize * 0.5f) / options.atlasPageSize; }

  // Copies the picture into `scratch` with a one-pixel border repeating its edge pixels, so that
  // linear filtering at the picture's edges never reaches a neighbour on the page.
  const uint8_t* padded(const Texture* t) {
    const int w = t->pixelsWide(), h = t->pixelsHigh(), pw = w + 2;
    scratch.resize(static_cast<size_t>(pw) * (h + 2) * 4);
    const uint8_t* src = t->pixels().data();
    for (int row = -1; row <= h; ++row) {
      const int sy = std::clamp(row, 0, h - 1);
      uint8_t* dst = &scratch[static_cast<size_t>(row + 1) * pw * 4];
      const uint8_t* line = src + static_cast<size_t>(sy) * w * 4;
      std::memcpy(dst + 4, line, static_cast<size_t>(w) * 4);
      std::memcpy(dst, line, 4);
      std::memcpy(dst + static_cast<size_t>(w + 1) * 4, line + static_cast<size_t>(w - 1) * 4, 4);
    }
    return scratch.data();
  }

  void writeSlot(const Slot& s, const Texture* t) {
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (s.page >= 0) {
      const uint8_t* px = padded(t);
      glTexSubImage2D(GL_TEXTURE_2D, 0, s.x, s.y, s.width + 2, s.height + 2, GL_RGBA, GL_UNSIGNED_BYTE, px);
      for (const Slot::Copy& c : s.copies) {
        glBindTexture(GL_TEXTURE_2D, pages[c.page].texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, c.x, c.y, s.width + 2, s.height + 2, GL_RGBA, GL_UNSIGNED_BYTE, px);
      }
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    }
  }

  // The texture of an atlas page the host decoded and uploaded; 0 when the host has none.
  GLuint hostPage(const Texture* t) {
    if (!pageUploader || !t->isAtlasPage() || t->hasPixels() || t->file().empty()) return 0;
    return static_cast<GLuint>(pageUploader(t->file(), t->pixelsWide(), t->pixelsHigh()));
  }

  // Uploads a texture that has no slot of this renderer yet; null when it has no pixels.
  Slot* upload(Texture* t, int& uploads) {
    const GLuint hosted = hostPage(t);
    if (!hosted && !t->reloadPixels()) return nullptr;
    const int w = t->pixelsWide(), h = t->pixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    const int index = newSlot();
    Slot& s = slots[index];
    s.owner = t;
    s.live = true;
    s.width = w;
    s.height = h;
    s.generation = t->generation();
    s.inMemory = t->file().empty();
    // The asset build's pages are atlases already (or one full-screen picture): textures of their own.
    const bool fits = !hosted && !t->isAtlasPage() && w <= options.atlasMaxPicture && h <= options.atlasMaxPicture &&
                      w + 2 <= options.atlasPageSize && h + 2 <= options.atlasPageSize;
    if (hosted) {
      s.texture = hosted;
    } else if (fits) {
      int x = 0, y = 0, page = 0;
      for (; page < static_cast<int>(pages.size()); ++page)
        if (pages[page].packer.insert(w + 2, h + 2, x, y)) break;
      if (page == static_cast<int>(pages.size())) {
        page = addPage();
        pages[page].packer.insert(w + 2, h + 2, x, y);
      }
      Page& p = pages[page];
      ++p.live;
      s.page = page;
      s.texture = p.texture;
      s.x = x;
      s.y = y;
      const float size = static_cast<float>(options.atlasPageSize);
      s.u0 = (x + 1) / size;
      s.v0 = (y + 1) / size;
      s.du = w / size;
      s.dv = h / size;
      writeSlot(s, t);
    } else {
      s.texture = makeTexture(w, h, t->pixels().data());
    }
    t->backendData = handleFor(index);
    t->holder = self;
    ++uploads;
    TextureCache::shared().countUpload();
    // Pictures from files can be decoded again; in-memory textures are their own source.
    if (!t->file().empty()) t->dropPixels();
    return &s;
  }

  // Places every picture the cache decoded since the last frame, tallest first, so that a screen
  // loaded in one go packs tightly. `everything` also brings in-memory textures whose pixels
  // changed up to date (the end of the loading screen).
  void packNewPictures(int& uploads, bool everything = false) {
    TextureCache& cache = TextureCache::shared();
    if (!everything && cache.decodeCount() == lastDecodeCount && cache.textures().size() == lastCacheSize) return;
    lastDecodeCount = cache.decodeCount();
    lastCacheSize = cache.textures().size();
    std::vector<Texture*> fresh;
    for (const auto& entry : cache.textures()) {
      Texture* t = entry.second;
      Slot* s = slotOf(t);
      if (!s) {
        fresh.push_back(t);
      } else if (everything && t->file().empty() && s->generation != t->generation()) {
        s->generation = t->generation();
        writeSlot(*s, t);
        cache.countUpload();
      }
    }
    if (fresh.empty() || !ensureBuilt()) return;
    std::stable_sort(fresh.begin(), fresh.end(), [](const Texture* a, const Texture* b) {
      if (a->pixelsHigh() != b->pixelsHigh()) return a->pixelsHigh() > b->pixelsHigh();
      return a->pixelsWide() > b->pixelsWide();
    });
    for (Texture* t : fresh) upload(t, uploads);
  }

  // --- recording -----------------------------------------------------------------------------

  void openBatch(GLuint texture, int page) {
    if (batchOpen && batches.back().texture == texture) return;
    batches.push_back({texture, page, static_cast<int>(vertices.size()), 0, scissor});
    batchOpen = true;
  }
  int openPage() const { return batchOpen ? batches.back().page : -1; }

  // After a frame drawn from several atlas pages: the small pictures that were drawn from pages
  // other than the one most quads came from get a copy on that page (copied on the GPU, no
  // decoding), so that from the next frame on they join its batches. A picture that two screens
  // share (chips on the menu and on the table) thus ends up on each screen's page.
  void gather() {
    if (batches.size() < 2 || drawn.empty()) return;
    std::vector<int> quadsPerPage(pages.size(), 0);
    for (const Batch& b : batches)
      if (b.page >= 0) quadsPerPage[b.page] += b.count;
    const int home =
        static_cast<int>(std::max_element(quadsPerPage.begin(), quadsPerPage.end()) - quadsPerPage.begin());
    homePage = home;
    GLint previous = 0;
    bool bound = false;
    int copiesMade = 0;
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    for (const auto& [index, page] : drawn) {
      if (page == home || copiesMade >= kCopiesPerFrame) continue;
      Slot& s = slots[index];
      if (!s.live || s.page < 0 || s.width > kMaxCopied || s.height > kMaxCopied || s.inMemory) continue;
      bool present = s.page == home;
      for (const Slot::Copy& c : s.copies) present |= c.page == home;
      if (present) continue;
      int x = 0, y = 0;
      if (!pages[home].packer.insert(s.width + 2, s.height + 2, x, y)) continue;
      if (!bound) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (!copyFramebuffer) glGenFramebuffers(1, &copyFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
        bound = true;
      }
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pages[s.page].texture, 0);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) break;
      glBindTexture(GL_TEXTURE_2D, pages[home].texture);
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, s.x, s.y, s.width + 2, s.height + 2);
      const float size = static_cast<float>(options.atlasPageSize);
      s.copies.push_back({home, x, y, (x + 1) / size, (y + 1) / size});
      ++pages[home].live;
      ++copiesMade;
    }
    if (bound) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }
  void push(const GLVertex& v) {
    vertices.push_back(v);
    ++batches.back().count;
  }

  // --- submission ----------------------------------------------------------------------------

  // Draws the recorded frame: clear, one draw call per batch. Flushing is the host's (a window's
  // swap does it; the headless driver flushes each frame it draws).
  void submit() {
    const Color4F& c = options.clearColor;
    // The view's place in the framebuffer: all of it, or its letterbox (GL's rows run bottom-up).
    const bool fitted = framebufferW > 0 && framebufferH > 0;
    int viewX = 0, viewY = 0, viewW = pixelsWide, viewH = pixelsHigh;
    if (fitted) {
      const Letterbox fit =
          fitLetterbox(Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)),
                       Size(static_cast<float>(framebufferW), static_cast<float>(framebufferH)), true);
      viewX = static_cast<int>(fit.area.origin.x);
      viewW = static_cast<int>(fit.area.size.width);
      viewH = static_cast<int>(fit.area.size.height);
      viewY = framebufferH - static_cast<int>(fit.area.origin.y) - viewH;
    }
    const float sx = pixelsWide > 0 ? static_cast<float>(viewW) / pixelsWide : 1.f;
    const float sy = pixelsHigh > 0 ? static_cast<float>(viewH) / pixelsHigh : 1.f;
    glViewport(viewX, viewY, viewW, viewH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (fitted && (viewW != framebufferW || viewH != framebufferH)) {
      // The border first, then the view's own box in the clear colour.
      const Color4F& b = options.borderColor;
      glClearColor(b.r * b.a, b.g * b.a, b.b * b.a, b.a);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(viewX, viewY, viewW, viewH);
    }
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (!vertices.empty() && points.width > 0 && points.height > 0) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glUseProgram(program);
      glUniform4f(projection, 2.f / points.width, 2.f / points.height, -1.f, -1.f);
      glActiveTexture(GL_TEXTURE0);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLVertex)), vertices.data(),
                   GL_STREAM_DRAW);
      glEnableVertexAttribArray(kPosition);
      glEnableVertexAttribArray(kTexCoord);
      glEnableVertexAttribArray(kColor);
      glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(0));
      glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(8));
      glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void*>(16));
      GLuint bound = 0;
      ScissorBox applied;
      for (const Batch& b : batches) {
        if (b.count == 0) continue;
        if (b.scissor.enabled != applied.enabled || b.scissor.x != applied.x || b.scissor.y != applied.y ||
            b.scissor.width != applied.width || b.scissor.height != applied.height) {
          if (b.scissor.enabled) {
            glEnable(GL_SCISSOR_TEST);
            if (fitted)
              glScissor(viewX + static_cast<GLint>(std::lround(b.scissor.x * sx)),
                        viewY + static_cast<GLint>(std::lround(b.scissor.y * sy)),
                        static_cast<GLsizei>(std::lround(std::max(0, b.scissor.width) * sx)),
                        static_cast<GLsizei>(std::lround(std::max(0, b.scissor.height) * sy)));
            else
              glScissor(b.scissor.x, b.scissor.y, std::max(0, b.scissor.width), std::max(0, b.scissor.height));
          } else {
            glDisable(GL_SCISSOR_TEST);
          }
          applied = b.scissor;
        }
        if (b.texture != bound) {
          glBindTexture(GL_TEXTURE_2D, b.texture);
          bound = b.texture;
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
      }
      glDisable(GL_SCISSOR_TEST);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
  }

  // --- GL objects ----------------------------------------------------------------------------

  // The GL objects are made when a frame first has something to upload or draw: a frame that
  // only clears needs none of them, so a window's first frame (the loading screen starts black)
  // costs the driver no more than an empty window's. Building them takes the driver a while the
  // first time (its shader compiler starts, the first page's storage is allocated).
  bool ensureBuilt() {
    if (self->isContextLost()) return false;  // no GL call until a context is back
    if (built) return true;
    if (!ready || !failure.empty()) return false;
    if (!build(&failure)) {
      if (failure.empty()) failure = "GL: cannot build the shader";
      logDebug("%s; only the clear colour is drawn", failure.c_str());
      return false;
    }
    ++self->m_shaderBuilds;
    return true;
  }

  bool build(std::string* error) {
    // Small GPUs may not take the page size asked for; pages shrink to what they can hold.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize >= 64 && options.atlasPageSize > maxSize) {
      options.atlasPageSize = maxSize;
      options.atlasMaxPicture = std::min(options.atlasMaxPicture, maxSize / 2);
    }
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {0};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      if (error) *error = std::string("GL program: ") + log;
      glDeleteProgram(program);
      program = 0;
      return false;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    projection = glGetUniformLocation(program, "u_projection");
    glGenBuffers(1, &buffer);
    addWhitePage();
    built = true;
    return true;
  }

  // Deletes what this renderer made (the context is still alive).
  void destroyObjects() {
    for (Slot& s : slots)
      if (s.live && s.page < 0 && s.texture) glDeleteTextures(1, &s.texture);
    for (Page& p : pages)
      if (p.texture) glDeleteTextures(1, &p.texture);
    if (buffer) glDeleteBuffers(1, &buffer);
    if (copyFramebuffer) glDeleteFramebuffers(1, &copyFramebuffer);
    if (program) glDeleteProgram(program);
    forgetObjects();
  }

  // Forgets every object name and slot (after the context died with them). Handles that textures
  // still hold become stale with the new serial.
  void forgetObjects() {
    for (Slot& s : slots)
      if (s.live && s.owner && s.owner->holder == self) {
        s.owner->holder = nullptr;
        s.owner->backendData = nullptr;
      }
    slots.clear();
    freeSlots.clear();
    pages.clear();
    program = buffer = copyFramebuffer = 0;
    built = false;
    failure.clear();
    serial = g_serials.fetch_add(1);
    lastDecodeCount = -1;
    lastCacheSize = 0;
    homePage = -1;
  }
};

GLRenderer::GLRenderer() : GLRenderer(Options()) {}

GLRenderer::GLRenderer(const Options& options) : m(new Impl()) {
  m->self = this;
  m->options = options;
  m->options.atlasPageSize = std::max(64, options.atlasPageSize);
  m->serial = g_serials.fetch_add(1);
}

GLRenderer::~GLRenderer() {
  if (Renderer::active() == this) Renderer::setActive(nullptr);
  m->destroyObjects();
}

bool GLRenderer::init(std::string* error) {
  if (m->ready) return true;
  if (!glGetString(GL_VERSION)) {
    if (error) *error = "GL: no current context";
    return false;
  }
  m->ready = true;
  return true;
}

const std::string& GLRenderer::failure() const { return m->failure; }

void GLRenderer::setFramebufferSize(int widthPx, int heightPx) {
  m->framebufferW = std::max(0, widthPx);
  m->framebufferH = std::max(0, heightPx);
}

int GLRenderer::atlasPages() const { return static_cast<int>(m->pages.size()); }

void GLRenderer::setPageUploader(std::function<unsigned(const std::string&, int, int)> upload) {
  m->pageUploader = std::move(upload);
}

bool GLRenderer::isInAtlas(Texture* texture) const {
  const Impl::Slot* s = texture ? m->slotOf(texture) : nullptr;
  return s && s->page >= 0;
}

void GLRenderer::forgetTexture(Texture* texture) {
  if (!texture) return;
  if (m->slotOf(texture)) {
    m->releaseSlot(Impl::indexOf(texture->backendData));
  }
  texture->backendData = nullptr;
  texture->holder = nullptr;
}

// --- recording -------------------------------------------------------------------------------

void GLRenderer::onBeginFrame(const Size& points, float contentScale) {
  m->points = points;
  m->pixelsWide = static_cast<int>(std::lround(points.width * contentScale));
  m->pixelsHigh = static_cast<int>(std::lround(points.height * contentScale));
  m->vertices.clear();
  m->batches.clear();
  m->scissor = ScissorBox();
  m->quads = 0;
  m->batchOpen = false;
  m->drawn.clear();
  TextureCache::shared().collectLoaded();
  if (m->ready && !isContextLost()) m->packNewPictures(m_uploads);
}

void GLRenderer::prepareTextures() {
  if (m->ready && !isContextLost()) m->packNewPictures(m_uploads, true);
}

void GLRenderer::onQuads(Texture* texture, const Quad* quads, int count) {
  if (!m->ensureBuilt()) return;
  Impl::Slot* s = m->slotOf(texture);
  if (!s) {
    s = m->upload(texture, m_uploads);
    if (!s) return;
  } else if (texture->file().empty() && s->generation != texture->generation()) {
    // An in-memory texture changed (new glyphs): upload its pixels again, in place.
    s->generation = texture->generation();
    m->writeSlot(*s, texture);
    TextureCache::shared().countUpload();
  }
  // Prefer the copy of the picture that lives on the page of the batch being built (or, starting
  // a batch, on the page the last frame drew most from).
  GLuint drawWith = s->texture;
  int page = s->page;
  float u0 = s->u0, v0 = s->v0;
  const int open = m->batchOpen ? m->openPage() : m->homePage;
  if (page >= 0 && open >= 0 && open != page)
    for (const Impl::Slot::Copy& c : s->copies)
      if (c.page == open) {
        page = c.page;
        drawWith = m->pages[c.page].texture;
        u0 = c.u0;
        v0 = c.v0;
        break;
      }
  m->openBatch(drawWith, page);
  if (page >= 0) m->drawn.emplace_back(Impl::indexOf(texture->backendData), page);
  const float du = s->du, dv = s->dv;
  for (int i = 0; i < count; ++i) {
    const Quad& q = quads[i];
    GLVertex c[4];
    const Vertex* src[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int k = 0; k < 4; ++k)
      c[k] = {src[k]->x, src[k]->y, u0 + src[k]->u * du, v0 + src[k]->v * dv,
              src[k]->r, src[k]->g, src[k]->b,           src[k]->a};
    // Two triangles: bl br tl, tl br tr.
    m->push(c[0]);
    m->push(c[1]);
    m->push(c[2]);
    m->push(c[2]);
    m->push(c[1]);
    m->push(c[3]);
  }
  m->quads += count;
}

void GLRenderer::onPolygon(const Point* points, int count, const Color4F& color, bool filled) {
  if (count < 2 || !m->ensureBuilt()) return;
  float u = 0, v = 0;
  m->whiteTexel(u, v);
  const float a = std::clamp(color.a, 0.f, 1.f);
  auto channel = [a](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.f, 1.f) * a * 255.f)); };
  const GLVertex base{
      0, 0, u, v, channel(color.r), channel(color.g), channel(color.b), static_cast<uint8_t>(std::lround(a * 255.f))};
  auto at = [&base](const Point& p) {
    GLVertex out = base;
    out.x = p.x;
    out.y = p.y;
    return out;
  };
  m->openBatch(m->pages[0].texture, 0);
  if (filled && count >= 3) {
    for (int i = 1; i + 1 < count; ++i) {
      m->push(at(points[0]));
      m->push(at(points[i]));
      m->push(at(points[i + 1]));
    }
    return;
  }
  // Outline: each edge as a quad one pixel wide, centred on the edge.
  const int edges = count == 2 ? 1 : count;
  for (int i = 0; i < edges; ++i) {
    const Point& p0 = points[i];
    const Point& p1 = points[(i + 1) % count];
    const float dx = p1.x - p0.x, dy = p1.y - p0.y, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.f) continue;
    const Point n(-dy / len * 0.5f, dx / len * 0.5f);
    const GLVertex c0 = at(p0 - n), c1 = at(p1 - n), c2 = at(p0 + n), c3 = at(p1 + n);
    m->push(c0);
    m->push(c1);
    m->push(c2);
    m->push(c2);
    m->push(c1);
    m->push(c3);
  }
}

void GLRenderer::onScissor(const ScissorBox& box) {
  m->scissor = box;
  m->batchOpen = false;
}

// --- submission ------------------------------------------------------------------------------

FrameStats GLRenderer::onEndFrame(bool submit) {
  FrameStats stats;
  stats.quads = m->quads;
  if (!m->ready || isContextLost()) return stats;
  const bool visible = m->points.width > 0 && m->points.height > 0;
  GLuint bound = 0;
  for (const Impl::Batch& b : m->batches) {
    if (b.count == 0 || !visible) continue;
    if (b.texture != bound) {
      bound = b.texture;
      ++stats.textureBinds;
    }
    ++stats.drawCalls;
  }
  if (submit) m->submit();
  if (stats.drawCalls > 1) m->gather();
  return stats;
}

bool GLRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  const bool fitted = m->framebufferW > 0 && m->framebufferH > 0;
  width = fitted ? m->framebufferW : m->pixelsWide;
  height = fitted ? m->framebufferH : m->pixelsHigh;
  if (!m->ready || isContextLost() || !m->failure.empty() || width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up; callers get them top-down.
  std::vector<uint8_t> line(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[y * row];
    uint8_t* b = &rgba[(height - 1 - y) * row];
    std::memcpy(line.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, line.data(), row);
  }
  return glGetError() == GL_NO_ERROR;
}

// --- reload ----------------------------------------------------------------------------------

void GLRenderer::contextLost() {
  m->forgetObjects();
  m->vertices.clear();
  m->batches.clear();
  m->batchOpen = false;
  m->drawn.clear();
}

void GLRenderer::contextRestored() {
  m->forgetObjects();  // anything made while lost (nothing should be) died with the old context
  if (!m->ensureBuilt()) return;
  // Every cached picture is decoded from its file again (or the host's page uploaded again) and
  // placed on the new pages; in-memory textures follow when they are next drawn.
  m->packNewPictures(m_uploads);
}

}  // namespace engine
