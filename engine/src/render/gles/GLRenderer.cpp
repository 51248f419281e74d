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
  // Bumped whenever a texture's pixels change (uploads, rewrites, copies): a kept picture drawn
  // from older pixels is stale.
  uint64_t contentSerial = 0;

  // The kept start of the frame: the pixels that the frame's first quads draw over the clear,
  // kept in a texture of the view's size while the next frames begin with the same quads (the
  // table's cloth, rail and print, which stay put while chips and dice move above them).
  struct Run {
    GLuint texture;
    ScissorBox scissor;
    int end;  // one past its last vertex
  };
  struct Kept {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    bool valid = false;
    bool drawn = false;  // its pixels are in the texture (a frame not submitted leaves them owed)
    uint64_t contentSerial = 0;
    std::vector<GLVertex> vertices;  // the quads the picture holds
    std::vector<Run> runs;
  } kept;
  std::vector<GLVertex> lastVertices;  // the previous frame's, to find what stays put
  std::vector<Run> lastRuns;
  std::vector<Run> runs;           // this frame's batches as runs
  std::vector<double> areaBefore;  // pixels the frame's first n triangles shade, n = index
  int keptCount = 0;               // vertices this frame draws from the kept picture
  bool keepNow = false;            // this frame redraws the kept picture first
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
    ++contentSerial;  // a texture name may come back holding other pixels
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
    ++contentSerial;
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
    ++contentSerial;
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
      ++contentSerial;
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

  // The view's place in the framebuffer (GL's rows run bottom-up) and the scale from the view's
  // pixels to the framebuffer's.
  struct ViewBox {
    bool fitted = false;
    int x = 0, y = 0, width = 0, height = 0;
    float sx = 1.f, sy = 1.f;
  };
  ViewBox viewBox() const {
    ViewBox v;
    v.fitted = framebufferW > 0 && framebufferH > 0;
    v.width = pixelsWide;
    v.height = pixelsHigh;
    if (v.fitted) {
      const Letterbox fit =
          fitLetterbox(Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)),
                       Size(static_cast<float>(framebufferW), static_cast<float>(framebufferH)), true);
      v.x = static_cast<int>(fit.area.origin.x);
      v.width = static_cast<int>(fit.area.size.width);
      v.height = static_cast<int>(fit.area.size.height);
      v.y = framebufferH - static_cast<int>(fit.area.origin.y) - v.height;
    }
    v.sx = pixelsWide > 0 ? static_cast<float>(v.width) / pixelsWide : 1.f;
    v.sy = pixelsHigh > 0 ? static_cast<float>(v.height) / pixelsHigh : 1.f;
    return v;
  }

  // --- pixels shaded -------------------------------------------------------------------------

  // Area in pixels of triangle abc inside the box [x0, x1] x [y0, y1] (points scaled to pixels).
  static double clippedArea(const GLVertex& a, const GLVertex& b, const GLVertex& c, float scaleX, float scaleY,
                            float x0, float y0, float x1, float y1) {
    Point poly[9] = {Point(a.x * scaleX, a.y * scaleY), Point(b.x * scaleX, b.y * scaleY),
                     Point(c.x * scaleX, c.y * scaleY)};
    int n = 3;
    bool inside = true;
    for (int i = 0; i < 3; ++i) inside &= poly[i].x >= x0 && poly[i].x <= x1 && poly[i].y >= y0 && poly[i].y <= y1;
    if (!inside) {
      // Sutherland-Hodgman against the four edges.
      for (int edge = 0; edge < 4 && n > 0; ++edge) {
        Point out[9];
        int m = 0;
        auto in = [&](const Point& p) {
          switch (edge) {
            case 0:
              return p.x >= x0;
            case 1:
              return p.x <= x1;
            case 2:
              return p.y >= y0;
            default:
              return p.y <= y1;
          }
        };
        auto cross = [&](const Point& p, const Point& q) {
          const float limit = edge == 0 ? x0 : edge == 1 ? x1 : edge == 2 ? y0 : y1;
          const bool alongX = edge < 2;
          const float pv = alongX ? p.x : p.y, qv = alongX ? q.x : q.y;
          const float t = (limit - pv) / (qv - pv);
          return Point(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
        };
        for (int i = 0; i < n; ++i) {
          const Point& p = poly[i];
          const Point& q = poly[(i + 1) % n];
          if (in(p)) {
            out[m++] = p;
            if (!in(q)) out[m++] = cross(p, q);
          } else if (in(q)) {
            out[m++] = cross(p, q);
          }
          if (m >= 8) break;
        }
        n = m;
        std::copy(out, out + m, poly);
      }
    }
    double twice = 0;
    for (int i = 0; i < n; ++i) {
      const Point& p = poly[i];
      const Point& q = poly[(i + 1) % n];
      twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) * 0.5;
  }

  // Fills `areaBefore`: the pixels the frame's first n triangles shade, for every n.
  void measureAreas() {
    areaBefore.assign(1, 0.0);
    const int triangles = static_cast<int>(vertices.size() / 3);
    areaBefore.reserve(static_cast<size_t>(triangles) + 1);
    if (points.width <= 0 || points.height <= 0) {
      areaBefore.resize(static_cast<size_t>(triangles) + 1, 0.0);
      return;
    }
    const float scaleX = pixelsWide / points.width, scaleY = pixelsHigh / points.height;
    const ViewBox view = viewBox();
    // Pixels of the view to pixels of the framebuffer the view is drawn at.
    const double toFramebuffer = static_cast<double>(view.sx) * view.sy;
    double sum = 0;
    size_t run = 0;
    for (int t = 0; t < triangles; ++t) {
      const int first = t * 3;
      while (run < runs.size() && runs[run].end <= first) ++run;
      const ScissorBox* box = run < runs.size() && runs[run].scissor.enabled ? &runs[run].scissor : nullptr;
      float x0 = 0, y0 = 0, x1 = static_cast<float>(pixelsWide), y1 = static_cast<float>(pixelsHigh);
      if (box) {
        x0 = std::max(x0, static_cast<float>(box->x));
        y0 = std::max(y0, static_cast<float>(box->y));
        x1 = std::min(x1, static_cast<float>(box->x + std::max(0, box->width)));
        y1 = std::min(y1, static_cast<float>(box->y + std::max(0, box->height)));
      }
      if (x1 > x0 && y1 > y0)
        sum += clippedArea(vertices[first], vertices[first + 1], vertices[first + 2], scaleX, scaleY, x0, y0, x1, y1) *
               toFramebuffer;
      areaBefore.push_back(sum);
    }
  }
  double areaOf(int firstVertex, int endVertex) const {
    return areaBefore[static_cast<size_t>(endVertex / 3)] - areaBefore[static_cast<size_t>(firstVertex / 3)];
  }

  // --- the kept start ------------------------------------------------------------------------

  static bool sameScissor(const ScissorBox& a, const ScissorBox& b) {
    return a.enabled == b.enabled &&
           (!a.enabled || (a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height));
  }
  void collectRuns() {
    runs.clear();
    for (const Batch& b : batches)
      if (b.count > 0) runs.push_back({b.texture, b.scissor, b.first + b.count});
  }
  // How many vertices, from the first, two recorded frames share: the same corners, drawn from
  // the same texture under the same scissor box (whole triangles).
  static int commonStart(const std::vector<GLVertex>& av, const std::vector<Run>& ar, const std::vector<GLVertex>& bv,
                         const std::vector<Run>& br) {
    size_t i = 0, j = 0;
    int n = 0;
    while (i < ar.size() && j < br.size()) {
      if (ar[i].texture != br[j].texture || !sameScissor(ar[i].scissor, br[j].scissor)) break;
      const int end = std::min(ar[i].end, br[j].end);
      int k = n;
      while (k < end && std::memcmp(&av[static_cast<size_t>(k)], &bv[static_cast<size_t>(k)], sizeof(GLVertex)) == 0)
        ++k;
      n = k;
      if (k < end) break;
      if (ar[i].end == end) ++i;
      if (br[j].end == end) ++j;
    }
    return n - n % 3;
  }

  // Decides what the frame draws from the kept picture: the picture when the frame begins with
  // the quads it holds, or (a frame that is drawn) a new picture of what the frame shares with the
  // previous one, when that covers enough of the view to be worth a texture of its own. The
  // picture is drawn opaque, so it replaces the clear and the quads under it pixel for pixel.
  void chooseKept() {
    keptCount = 0;
    keepNow = false;
    if (!options.keepUnchangedStart) return;
    const ViewBox view = viewBox();
    const double screen = static_cast<double>(view.width) * view.height;
    if (screen <= 0) return;
    const bool current = kept.valid && kept.contentSerial == contentSerial && kept.width == view.width &&
                         kept.height == view.height && kept.vertices.size() <= vertices.size();
    if (current && commonStart(kept.vertices, kept.runs, vertices, runs) == static_cast<int>(kept.vertices.size()))
      keptCount = static_cast<int>(kept.vertices.size());
    const int shared = commonStart(lastVertices, lastRuns, vertices, runs);
    // Worth keeping: a quarter of a screen's pixels more than the picture's own quad costs, or a
    // quarter more than the picture kept now.
    const double sharedArea = areaOf(0, shared);
    const bool worth =
        keptCount == 0 ? sharedArea >= 1.25 * screen : sharedArea >= areaOf(0, keptCount) + 0.25 * screen;
    if (worth && ensureKeptTarget(view.width, view.height)) {
      keptCount = shared;
      keepNow = true;
      kept.vertices.assign(vertices.begin(), vertices.begin() + shared);
      kept.runs.clear();
      for (const Run& r : runs) {
        kept.runs.push_back({r.texture, r.scissor, std::min(r.end, shared)});
        if (r.end >= shared) break;
      }
      kept.contentSerial = contentSerial;
      kept.valid = true;
      kept.drawn = false;
    }
  }

  bool ensureKeptTarget(int width, int height) {
    if (kept.texture && kept.width == width && kept.height == height) return true;
    dropKept();
    glGenTextures(1, &kept.texture);
    glBindTexture(GL_TEXTURE_2D, kept.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &kept.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, kept.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Attached only while drawn into: a texture a framebuffer holds costs some drivers a flush
    // each time it is sampled.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    kept.width = width;
    kept.height = height;
    if (!complete) {
      dropKept();
      return false;
    }
    return true;
  }
  void dropKept() {
    if (kept.framebuffer) glDeleteFramebuffers(1, &kept.framebuffer);
    if (kept.texture) glDeleteTextures(1, &kept.texture);
    kept = Kept();
  }
  // After the frame: remember its quads for the next one's comparison.
  void rememberFrame() {
    lastVertices.swap(vertices);
    lastRuns.swap(runs);
  }

  // --- submission ----------------------------------------------------------------------------

  // Draws the batches' triangles in [from, to) with the scissor boxes placed in a target whose
  // view starts at (x, y) pixels.
  void drawRange(int from, int to, const ViewBox& view, int x, int y) {
    GLuint bound = 0;
    ScissorBox applied;
    glDisable(GL_SCISSOR_TEST);
    for (const Batch& b : batches) {
      const int first = std::max(from, b.first), end = std::min(to, b.first + b.count);
      if (end <= first) continue;
      if (!sameScissor(b.scissor, applied)) {
        if (b.scissor.enabled) {
          glEnable(GL_SCISSOR_TEST);
          if (view.fitted)
            glScissor(x + static_cast<GLint>(std::lround(b.scissor.x * view.sx)),
                      y + static_cast<GLint>(std::lround(b.scissor.y * view.sy)),
                      static_cast<GLsizei>(std::lround(std::max(0, b.scissor.width) * view.sx)),
                      static_cast<GLsizei>(std::lround(std::max(0, b.scissor.height) * view.sy)));
          else
            glScissor(x + b.scissor.x, y + b.scissor.y, std::max(0, b.scissor.width), std::max(0, b.scissor.height));
        } else {
          glDisable(GL_SCISSOR_TEST);
        }
        applied = b.scissor;
      }
      if (b.texture != bound) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        bound = b.texture;
      }
      glDrawArrays(GL_TRIANGLES, first, end - first);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  // Draws the recorded frame: clear, one draw call per batch; a frame that begins with the kept
  // picture's quads clears and draws that picture (opaque, unblended) in their place, after
  // drawing them into it first when it is new. Flushing is the host's (a window's swap does it;
  // the headless driver flushes each frame it draws).
  void submit() {
    const Color4F& c = options.clearColor;
    const ViewBox view = viewBox();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const bool drawing = !vertices.empty() && points.width > 0 && points.height > 0;
    if (drawing) {
      glUseProgram(program);
      glUniform4f(projection, 2.f / points.width, 2.f / points.height, -1.f, -1.f);
      glActiveTexture(GL_TEXTURE0);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      if (keptCount > 0) {
        // The kept picture's quad goes after the frame's vertices.
        const GLVertex corner[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                                    {points.width, 0, 1, 0, 255, 255, 255, 255},
                                    {0, points.height, 0, 1, 255, 255, 255, 255},
                                    {points.width, points.height, 1, 1, 255, 255, 255, 255}};
        for (int i : {0, 1, 2, 2, 1, 3}) vertices.push_back(corner[i]);
      }
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLVertex)), vertices.data(),
                   GL_STREAM_DRAW);
      glEnableVertexAttribArray(kPosition);
      glEnableVertexAttribArray(kTexCoord);
      glEnableVertexAttribArray(kColor);
      glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(0));
      glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(8));
      glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void*>(16));
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (keptCount > 0 && !kept.drawn) {
        kept.drawn = true;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, kept.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.texture, 0);
        glViewport(0, 0, view.width, view.height);
        glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        drawRange(0, keptCount, view, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      }
    }
    glViewport(view.x, view.y, view.width, view.height);
    if (view.fitted && (view.width != framebufferW || view.height != framebufferH)) {
      // The border first, then the view's own box in the clear colour.
      const Color4F& b = options.borderColor;
      glClearColor(b.r * b.a, b.g * b.a, b.b * b.a, b.a);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(view.x, view.y, view.width, view.height);
    }
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (!drawing) return;
    if (keptCount > 0) {
      glDisable(GL_BLEND);
      glBindTexture(GL_TEXTURE_2D, kept.texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(vertices.size()) - 6, 6);
      glEnable(GL_BLEND);
      vertices.resize(vertices.size() - 6);
    }
    drawRange(keptCount, static_cast<int>(vertices.size()), view, view.x, view.y);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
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
    dropKept();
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
    kept = Kept();  // its names died with the context (or were deleted)
    lastVertices.clear();
    lastRuns.clear();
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
  const Impl::ViewBox view = m->viewBox();
  stats.viewPixels = static_cast<long long>(view.width) * view.height;
  m->collectRuns();
  m->measureAreas();
  m->keptCount = 0;
  m->keepNow = false;
  if (visible && m->built) m->chooseKept();
  const int count = static_cast<int>(m->vertices.size());
  GLuint bound = 0;
  int batchesDrawn = 0;
  if (m->keptCount > 0) {
    bound = m->kept.texture;
    ++stats.textureBinds;
    ++stats.drawCalls;
    stats.keptStart = true;
  }
  for (const Impl::Batch& b : m->batches) {
    if (b.count > 0 && visible) ++batchesDrawn;
    if (b.count == 0 || !visible || b.first + b.count <= m->keptCount) continue;
    if (b.texture != bound) {
      bound = b.texture;
      ++stats.textureBinds;
    }
    ++stats.drawCalls;
  }
  if (visible) {
    double shaded = m->areaOf(m->keptCount, count);
    if (m->keptCount > 0) shaded += static_cast<double>(stats.viewPixels);
    if (m->keepNow) shaded += m->areaOf(0, m->keptCount);
    stats.pixelsShaded = std::llround(shaded);
  }
  if (submit) m->submit();
  if (batchesDrawn > 1) m->gather();
  m->rememberFrame();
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
