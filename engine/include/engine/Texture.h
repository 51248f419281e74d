// Texture.h - pictures, atlas pages, and the cache that loads each one once.
//
// A texture holds premultiplied RGBA pixels (so transparent edges blend without dark fringes)
// until a renderer has uploaded them; the renderer may then drop the pixels and ask for them
// again (`reloadPixels`) after a lost context. Textures made in memory (the glyph atlases) keep
// their pixels and bump `generation()` whenever they change.
//
// When the asset folder holds an atlas index (atlas.txt, written by the asset build), a picture
// named there is a region of an atlas page: it knows its size from the index and has no pixels of
// its own; the renderer draws it from its page. The loading screen decodes the pages on worker
// threads (`startLoading`) and hands them to the renderer before the first screen of play
// (`finishLoading`); what is decoded or uploaded after that is counted, and a game that prepared
// everything on its loading screen counts zero. A renderer that draws no pixels (the null renderer)
// never causes a decode: sizes come from the index or from the PNG header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Renderer;

class Texture : public Ref {
 public:
  /// Loads a PNG from the asset folder; null (and one log line) when it is missing or bad. Only the
  /// size is read while the active renderer draws no pixels; the pixels follow on `reloadPixels`.
  static Texture* createFromFile(const std::string& file);
  /// A texture of `width` x `height` pixels made in memory, initially transparent; without
  /// `withPixels` its pixels are left for the owner to make (it has none until then).
  static Texture* createBlank(int width, int height, bool withPixels = true);
  ~Texture() override;

  const std::string& file() const { return m_file; }
  int pixelsWide() const { return m_width; }
  int pixelsHigh() const { return m_height; }
  /// Size in points (pixels divided by the content scale factor and by the density).
  Size contentSize() const;
  /// Pixels per point of the picture: 2 for the pictures of the asset build's 2x pages, else 1.
  float density() const { return m_density; }

  /// The atlas page this picture lies on (null for a texture of its own) and its top-left pixel there.
  Texture* page() const { return m_page; }
  int pageX() const { return m_pageX; }
  int pageY() const { return m_pageY; }
  /// True for an atlas page of the index (renderers give it a texture of its own, never a copy).
  bool isAtlasPage() const { return m_isPage; }

  bool hasPixels() const { return !m_pixels.empty(); }
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  std::vector<uint8_t>& mutablePixels() { return m_pixels; }
  /// Frees the CPU copy of a file texture once it is uploaded (memory textures keep theirs).
  void dropPixels();
  /// Decodes the file if the pixels are not there (waiting for the loading screen's worker when it
  /// has the file in hand); true when pixels are present. A region has no pixels of its own.
  bool reloadPixels();
  /// Marks in-memory pixels as changed.
  void touch() { ++m_generation; }
  uint64_t generation() const { return m_generation; }

  /// Backend-owned data (for example a GL texture or an atlas slot); null until uploaded.
  void* backendData = nullptr;
  /// The renderer holding the uploaded copy, told when this texture is destroyed; set and
  /// cleared by that renderer.
  Renderer* holder = nullptr;

 private:
  friend class TextureCache;
  Texture() = default;
  bool decode();

  std::string m_file;
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
  uint64_t m_generation = 1;
  float m_density = 1.f;
  Texture* m_page = nullptr;  // retained
  int m_pageX = 0, m_pageY = 0;
  bool m_isPage = false;
};

/// Loads each picture once and hands out the same texture afterwards.
class TextureCache {
 public:
  static TextureCache& shared();
  ~TextureCache();
  /// The texture of `file` (a region of an atlas page when the index names it), loading it on
  /// first use; null if it cannot be loaded.
  Texture* addImage(const std::string& file);
  /// Every texture with pixels of its own that is cached: atlas pages once loaded, pictures from
  /// their own files, and in-memory textures added with `addTexture` (renderers walk it to upload
  /// and to re-create a lost context).
  const std::map<std::string, Texture*>& textures() const { return m_textures; }
  /// Keeps an in-memory texture (a glyph atlas) with the pictures, so renderers prepare it with them.
  void addTexture(Texture* texture);
  /// The asset build's 2x set: a folder of atlas pages with the same picture names and sizes in
  /// points at twice the pixels, for a drawable at 1.5 times the design size or more.
  static constexpr const char* kHighDensityFolder = "2x";
  /// Whether a drawable of `pixels` (the layout box in framebuffer pixels) wants the 2x set: its
  /// smaller ratio to `designSize` (the size the game's 1x pictures are drawn for) is 1.5 or more;
  /// never without a design size. Hosts that choose what to download (the web page) ask this too.
  static bool wantsHighDensity(const Size& drawablePixels, const Size& designSize);
  /// Reads the 2x pages' index in place of the 1x one when the asset folder has it (set at start-up
  /// from the host's drawable size; kept across `removeAll`). Pictures missing from it load from
  /// their 1x files.
  void setHighDensity(bool on);
  /// True once the 2x index was read: every picture it names is drawn from a 2x page.
  bool usesHighDensity() const { return m_usesHighDensity; }
  /// The other set while pictures are drawn (the drawable crossed the threshold at run time):
  /// its pages load as the loading screen's do (worker threads, or the host's pages) while the
  /// set in use draws on, one joining the cached textures a frame (so a frame uploads at most one);
  /// once all are in, every picture moves onto them in place, in one frame (its size in points is
  /// the same). Before the index is read it only sets the wish; a switch back drops one under way.
  void switchHighDensity(bool on);
  /// True while a switch loads its pages.
  bool switching() const { return m_switch != nullptr; }
  /// Switches finished so far.
  int switches() const { return m_switches; }
  /// Drops every cached texture, the atlas index and the counters (between test cases, at exit).
  void removeAll();
  /// Number of full decodes so far (a file is decoded once however often it is asked for).
  int decodeCount() const { return m_decodes; }

  /// Loading screen: reads the atlas index and, when the active renderer draws pixels, has every
  /// page decoded on worker threads (from the second frame on). The frame thread only collects
  /// finished pages.
  void startLoading();
  /// Collects the pages the workers have finished (non-blocking); renderers call it as every frame
  /// begins. The workers start at the second frame, once the first is on screen.
  void collectLoaded();
  /// End of the loading screen: waits for the remaining pages, lets the active renderer upload
  /// everything cached, and from then on counts decodes and uploads.
  void finishLoading();
  bool loadingFinished() const { return m_loadingFinished; }
  /// Decodes and uploads since `finishLoading` (zero when the loading screen prepared everything).
  int decodesAfterLoading() const { return m_lateDecodes; }
  int uploadsAfterLoading() const { return m_lateUploads; }
  /// Renderers report every picture they send to the GPU (first uploads and updates).
  void countUpload();

  /// Pages decoded by the host instead (a browser's own decoder, off the frame thread): `ready`
  /// tells whether page `file` has arrived and is decoded (or failed: the renderer then decodes
  /// the file itself, if it is there). The cache decodes none of these pages; from `startLoading`
  /// on, each page found ready joins the cached textures, one a frame, for the renderer to upload
  /// through its page uploader. Unset (null), the pages are the cache's to decode.
  void setHostPages(std::function<bool(const std::string& file)> ready);
  /// True once the pages that `pictures` lie on (every page when empty) can be drawn: always
  /// with pages the cache decodes itself (drawing waits for them), when the host reports them
  /// ready otherwise. The loading screen's timeline waits for it.
  bool pagesReady(const std::vector<std::string>& pictures = {});

 private:
  friend class Texture;
  struct Loader;
  struct Switch;
  void readIndex();
  bool parseIndex(bool high, std::vector<Texture*>& pages, std::map<std::string, Texture*>& regions);
  void collectSwitch();
  void finishSwitch();
  void adopt(size_t job);
  void adoptHostPage(size_t job);
  bool waitForPage(Texture* page);
  void stopLoader();
  void noteDecode();

  std::map<std::string, Texture*> m_textures;
  std::map<std::string, Texture*> m_regions;
  std::map<std::string, bool> m_missing;
  std::vector<Texture*> m_pages;  // from the index, retained; empty without one
  std::string m_indexRoot;        // the asset folder the index was read from
  bool m_indexRead = false;
  bool m_wantsHighDensity = false;
  bool m_usesHighDensity = false;
  std::unique_ptr<Loader> m_loader;
  std::unique_ptr<Switch> m_switch;
  int m_switches = 0;
  std::function<bool(const std::string&)> m_hostReady;
  int m_decodes = 0;
  bool m_loadingFinished = false;
  int m_lateDecodes = 0;
  int m_lateUploads = 0;
};

}  // namespace engine
