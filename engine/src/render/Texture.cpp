// Texture.cpp - textures, the atlas index, the loading screen's page workers, and the texture
// cache.
#include "engine/Texture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

const char* const kAtlasIndex = "atlas.txt";

// A browser build without threads decodes the pages on the frame thread, one a frame while the
// loading screen shows.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerThreads = false;
#else
constexpr bool kWorkerThreads = true;
#endif

bool rendererDrawsPixels() {
  Renderer* r = Renderer::active();
  return !r || r->drawsPixels();
}

}  // namespace

// --- textures --------------------------------------------------------------------------------

Texture* Texture::createFromFile(const std::string& file) {
  Texture* t = new Texture();
  t->m_file = file;
  const bool loaded = rendererDrawsPixels() ? t->decode() : readPngSize(Files::fullPath(file), t->m_width, t->m_height);
  if (!loaded) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

Texture* Texture::createBlank(int width, int height, bool withPixels) {
  Texture* t = new Texture();
  t->m_width = width;
  t->m_height = height;
  if (withPixels) t->m_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  t->autorelease();
  return t;
}

Texture::~Texture() {
  if (holder) holder->forgetTexture(this);
  if (m_page) m_page->release();
}

Size Texture::contentSize() const {
  const float s = Director::shared().getContentScaleFactor();
  return Size(m_width / (s * m_density), m_height / (s * m_density));
}

bool Texture::decode() {
  int w = 0, h = 0;
  if (!decodePng(Files::fullPath(m_file), m_pixels, w, h)) return false;
  m_width = w;
  m_height = h;
  TextureCache::shared().noteDecode();
  ++m_generation;
  return true;
}

void Texture::dropPixels() {
  if (!m_file.empty()) std::vector<uint8_t>().swap(m_pixels);
}

bool Texture::reloadPixels() {
  if (hasPixels()) return true;
  if (m_file.empty() || m_page) return false;
  TextureCache& cache = TextureCache::shared();
  if (cache.waitForPage(this)) return hasPixels();
  if (!decode()) return false;
  // An atlas page joins the cached textures once it has pixels (see TextureCache::textures).
  for (Texture* page : cache.m_pages)
    if (page == this && !cache.m_textures.count(m_file)) {
      retain();
      cache.m_textures[m_file] = this;
    }
  return true;
}

// --- the loading screen's page workers -------------------------------------------------------

struct TextureCache::Loader {
  struct Job {
    Texture* page = nullptr;
    std::string path;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool done = false, ok = false, adopted = false;
  };
  std::vector<Job> jobs;
  std::unique_ptr<std::atomic<bool>[]> taken;  // a job somebody decodes, one flag a job
  std::vector<std::thread> threads;
  size_t workers = 0;  // threads to start
  bool begun = false;  // the first frame began
  bool host = false;   // the host decodes the pages (TextureCache::setHostPages): nobody here does
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;

  void work() {
    if (host) return;
    while (workOne()) {
    }
  }
  // Called once the jobs are listed, before anybody works.
  void listed() {
    taken.reset(new std::atomic<bool>[jobs.size()]);
    for (size_t i = 0; i < jobs.size(); ++i) taken[i] = false;
  }
  bool take(size_t i) { return !taken[i].exchange(true); }
  // Decodes the next page nobody has taken; false when none is left.
  bool workOne() {
    for (;;) {
      const size_t i = next.fetch_add(1);
      if (stop || i >= jobs.size()) return false;
      if (!take(i)) continue;
      decode(i);
      return true;
    }
  }
  void decode(size_t i) {
    Job& job = jobs[i];
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    const bool ok = decodePng(job.path, pixels, w, h);
    std::lock_guard<std::mutex> lock(mutex);
    job.pixels = std::move(pixels);
    job.width = w;
    job.height = h;
    job.ok = ok;
    job.done = true;
    finished.notify_all();
  }
  // When no worker runs (none started yet, or a build without threads): decodes every page not
  // yet taken, on this thread.
  void workHere() {
    if (threads.empty()) work();
  }
  // The same for one page: decodes job `i` here unless somebody took it.
  void workHereOn(size_t i) {
    if (!host && threads.empty() && take(i)) decode(i);
  }
  // Called as each frame begins. The first frame goes out before any decoding starts: it is
  // what a window shows first, and the workers would take the cores the driver needs for it.
  // Then the workers start (or, without threads, one page is decoded a frame).
  void frameBegins() {
    if (!begun) {
      begun = true;
      return;
    }
    if (host) return;
    if (!kWorkerThreads)
      workOne();
    else if (threads.empty())
      for (size_t i = 0; i < workers; ++i) threads.emplace_back(&Loader::work, this);
  }
  ~Loader() {
    stop = true;
    for (std::thread& t : threads) t.join();
  }
};

// --- the cache -------------------------------------------------------------------------------

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

TextureCache::~TextureCache() {
  m_switch.reset();
  stopLoader();
}

void TextureCache::noteDecode() {
  ++m_decodes;
  if (m_loadingFinished) ++m_lateDecodes;
}

void TextureCache::countUpload() {
  if (m_loadingFinished) ++m_lateUploads;
}

void TextureCache::readIndex() {
  if (m_indexRead && m_indexRoot == Files::assetRoot()) return;
  if (m_indexRead) removeAll();  // another asset folder: nothing cached belongs to it
  m_indexRead = true;
  m_indexRoot = Files::assetRoot();
  m_usesHighDensity = m_wantsHighDensity && parseIndex(true, m_pages, m_regions);
  if (!m_usesHighDensity) parseIndex(false, m_pages, m_regions);
}

bool TextureCache::parseIndex(bool high, std::vector<Texture*>& pages, std::map<std::string, Texture*>& regions) {
  std::vector<char> bytes;
  const std::string index = high ? std::string(kHighDensityFolder) + "/" + kAtlasIndex : std::string(kAtlasIndex);
  if (!Files::readFile(Files::fullPath(index), bytes)) return false;
  // The 2x pages lie in their folder; their pictures keep the 1x names.
  const std::string folder = high ? std::string(kHighDensityFolder) + "/" : std::string();
  const float density = high ? 2.f : 1.f;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "page") {
      // FILE WIDTH HEIGHT, the file's name holding spaces perhaps (a picture that is its own page).
      std::string rest;
      std::getline(fields >> std::ws, rest);
      const size_t hAt = rest.find_last_of(' ');
      const size_t wAt = hAt == std::string::npos || hAt == 0 ? std::string::npos : rest.find_last_of(' ', hAt - 1);
      if (wAt == std::string::npos || wAt == 0) continue;
      const std::string file = rest.substr(0, wAt);
      int w = 0, h = 0;
      std::istringstream size(rest.substr(wAt + 1));
      if (!(size >> w >> h) || w <= 0 || h <= 0) continue;
      Texture* page = new Texture();
      page->m_file = folder + file;
      page->m_width = w;
      page->m_height = h;
      page->m_density = density;
      page->m_isPage = true;
      pages.push_back(page);
    } else if (kind == "picture") {
      size_t index = 0;
      int x = 0, y = 0, w = 0, h = 0;
      std::string name;
      if (!(fields >> index >> x >> y >> w >> h) || !std::getline(fields >> std::ws, name)) continue;
      if (index >= pages.size() || w <= 0 || h <= 0 || x < 0 || y < 0) continue;
      Texture* page = pages[index];
      // Compared without a sum that could overflow (x, y >= 0).
      if (w > page->m_width - x || h > page->m_height - y || regions.count(name)) continue;
      Texture* region = new Texture();
      region->m_file = name;
      region->m_width = w;
      region->m_height = h;
      region->m_page = page;
      region->m_density = density;
      page->retain();
      region->m_pageX = x;
      region->m_pageY = y;
      regions[name] = region;
    }
  }
  return true;
}

Texture* TextureCache::addImage(const std::string& file) {
  readIndex();
  auto region = m_regions.find(file);
  if (region != m_regions.end()) return region->second;
  auto it = m_textures.find(file);
  if (it != m_textures.end()) return it->second;
  if (m_missing.count(file)) return nullptr;
  Texture* t = Texture::createFromFile(file);
  if (!t) {
    logDebug("missing image: %s", file.c_str());
    m_missing[file] = true;
    return nullptr;
  }
  t->retain();
  m_textures[file] = t;
  return t;
}

void TextureCache::addTexture(Texture* texture) {
  if (!texture) return;
  const std::string key = "#memory:" + std::to_string(reinterpret_cast<uintptr_t>(texture));
  if (m_textures.count(key)) return;
  texture->retain();
  m_textures[key] = texture;
}

void TextureCache::setHostPages(std::function<bool(const std::string& file)> ready) { m_hostReady = std::move(ready); }

void TextureCache::startLoading() {
  readIndex();
  if (m_loader || m_pages.empty() || !rendererDrawsPixels()) return;
  m_loader.reset(new Loader());
  m_loader->host = static_cast<bool>(m_hostReady);
  for (Texture* page : m_pages) {
    if (m_textures.count(page->file())) continue;  // loaded before
    Loader::Job job;
    job.page = page;
    job.path = Files::fullPath(page->file());
    m_loader->jobs.push_back(std::move(job));
  }
  m_loader->listed();
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  m_loader->workers = m_loader->host ? 0 : std::min<size_t>({m_loader->jobs.size(), cores - 1, 4});
  // Host pages already there (the host waited for them) are there from the start, as pages the
  // cache decodes itself are as soon as they are drawn.
  if (m_loader->host)
    for (size_t i = 0; i < m_loader->jobs.size(); ++i)
      if (m_hostReady(m_loader->jobs[i].page->file())) adoptHostPage(i);
}

// A page the host decoded joins the cached textures without pixels of its own: the renderer
// uploads it through the host (or decodes the file, should the host have failed).
void TextureCache::adoptHostPage(size_t index) {
  Loader::Job& job = m_loader->jobs[index];
  job.done = job.adopted = true;
  if (!m_textures.count(job.page->file())) {
    job.page->retain();
    m_textures[job.page->file()] = job.page;
  }
}

bool TextureCache::pagesReady(const std::vector<std::string>& pictures) {
  if (!m_loader || !m_loader->host) return true;
  auto adopted = [this](const Texture* page) {
    for (const Loader::Job& job : m_loader->jobs)
      if (job.page == page) return job.adopted;
    return true;  // loaded before
  };
  if (pictures.empty()) {
    for (const Loader::Job& job : m_loader->jobs)
      if (!job.adopted) return false;
    return true;
  }
  for (const std::string& name : pictures) {
    auto region = m_regions.find(name);
    if (region != m_regions.end() && !adopted(region->second->page())) return false;
  }
  return true;
}

// Moves a finished page's pixels into it (frame thread, under the loader's lock).
void TextureCache::adopt(size_t index) {
  Loader::Job& job = m_loader->jobs[index];
  job.adopted = true;
  if (!job.ok || job.width != job.page->m_width || job.height != job.page->m_height) {
    logDebug("atlas page unreadable: %s", job.page->file().c_str());
    return;
  }
  Texture* page = job.page;
  page->m_pixels = std::move(job.pixels);
  ++page->m_generation;
  noteDecode();
  if (!m_textures.count(page->file())) {
    page->retain();
    m_textures[page->file()] = page;
  }
}

void TextureCache::collectLoaded() {
  if (m_switch) collectSwitch();
  if (!m_loader) return;
  if (m_loader->host) {
    // One page a frame, so that no frame uploads more than one.
    for (size_t i = 0; i < m_loader->jobs.size(); ++i)
      if (!m_loader->jobs[i].adopted && m_hostReady(m_loader->jobs[i].page->file())) {
        adoptHostPage(i);
        break;
      }
    return;
  }
  m_loader->frameBegins();
  std::lock_guard<std::mutex> lock(m_loader->mutex);
  for (size_t i = 0; i < m_loader->jobs.size(); ++i)
    if (m_loader->jobs[i].done && !m_loader->jobs[i].adopted) adopt(i);
}

bool TextureCache::waitForPage(Texture* page) {
  if (!m_loader || m_loader->host) return false;  // the host's pages are never waited for here
  for (size_t i = 0; i < m_loader->jobs.size(); ++i)
    if (m_loader->jobs[i].page == page) m_loader->workHereOn(i);
  std::unique_lock<std::mutex> lock(m_loader->mutex);
  for (size_t i = 0; i < m_loader->jobs.size(); ++i) {
    Loader::Job& job = m_loader->jobs[i];
    if (job.page != page || job.adopted) continue;
    m_loader->finished.wait(lock, [&job] { return job.done; });
    adopt(i);
    return true;
  }
  return false;
}

void TextureCache::finishLoading() {
  if (m_loader && m_loader->host) {
    // Pages the host has not delivered are decoded from their files when first drawn.
    for (size_t i = 0; i < m_loader->jobs.size(); ++i)
      if (!m_loader->jobs[i].adopted) adoptHostPage(i);
    stopLoader();
  } else if (m_loader) {
    m_loader->workHere();
    {
      std::unique_lock<std::mutex> lock(m_loader->mutex);
      for (size_t i = 0; i < m_loader->jobs.size(); ++i) {
        Loader::Job& job = m_loader->jobs[i];
        m_loader->finished.wait(lock, [&job] { return job.done; });
        if (!job.adopted) adopt(i);
      }
    }
    stopLoader();
  }
  if (Renderer* r = Renderer::active()) r->prepareTextures();
  m_loadingFinished = true;
}

void TextureCache::stopLoader() { m_loader.reset(); }

bool TextureCache::wantsHighDensity(const Size& drawablePixels, const Size& designSize) {
  if (!(designSize.width > 0 && designSize.height > 0)) return false;
  return std::min(drawablePixels.width / designSize.width, drawablePixels.height / designSize.height) >= 1.5f;
}

void TextureCache::setHighDensity(bool on) {
  if (on == m_wantsHighDensity) return;
  removeAll();  // pictures of the other set must not stay
  m_wantsHighDensity = on;
}

// --- the set switched at run time ---------------------------------------------------------------

struct TextureCache::Switch {
  bool high = false;
  std::vector<Texture*> pages;              // the set's pages, retained
  std::map<std::string, Texture*> regions;  // its pictures, to be copied into the ones in use
  std::unique_ptr<Loader> loader;           // from the first frame after the loading screen
  ~Switch() {
    loader.reset();
    for (auto& [name, t] : regions) t->release();
    for (Texture* page : pages) page->release();
  }
};

void TextureCache::switchHighDensity(bool on) {
  m_wantsHighDensity = on;
  if (!m_indexRead) return;  // the first use reads the set asked for
  if (m_switch && m_switch->high == on) return;
  m_switch.reset();  // one the other way, under way: dropped
  if (on == m_usesHighDensity) return;
  auto next = std::make_unique<Switch>();
  next->high = on;
  if (!parseIndex(on, next->pages, next->regions)) return;  // the asset folder has no such set
  m_switch = std::move(next);
  // Nothing is drawn in pixels: nothing to load first.
  if (!rendererDrawsPixels()) finishSwitch();
}

void TextureCache::collectSwitch() {
  Switch& s = *m_switch;
  if (!s.loader) {
    if (m_loader) return;  // the loading screen's pages first
    s.loader.reset(new Loader());
    s.loader->host = static_cast<bool>(m_hostReady);
    for (Texture* page : s.pages) {
      Loader::Job job;
      job.page = page;
      job.path = Files::fullPath(page->file());
      s.loader->jobs.push_back(std::move(job));
    }
    s.loader->listed();
    s.loader->begun = true;  // the game is on screen already
    s.loader->workers = s.loader->host ? 0 : std::min<size_t>(s.loader->jobs.size(), 2);
    return;
  }
  Loader& l = *s.loader;
  // One page a frame joins the cached textures, so that a frame uploads at most one.
  if (l.host) {
    for (Loader::Job& job : l.jobs)
      if (!job.adopted && m_hostReady(job.page->file())) {
        job.done = job.adopted = true;
        if (!m_textures.count(job.page->file())) {
          job.page->retain();
          m_textures[job.page->file()] = job.page;
        }
        break;
      }
  } else {
    l.frameBegins();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (Loader::Job& job : l.jobs) {
      if (!job.done || job.adopted) continue;
      job.adopted = true;
      if (!job.ok || job.width != job.page->m_width || job.height != job.page->m_height) {
        logDebug("atlas page unreadable: %s", job.page->file().c_str());
        continue;
      }
      job.page->m_pixels = std::move(job.pixels);
      ++job.page->m_generation;
      if (!m_textures.count(job.page->file())) {
        job.page->retain();
        m_textures[job.page->file()] = job.page;
      }
      break;
    }
  }
  for (const Loader::Job& job : l.jobs)
    if (!job.adopted) return;
  finishSwitch();
}

// Every picture in use moves onto the new set's page in place (its size in points is the same);
// pictures the new set lacks stay on the old pages, which go once nothing draws from them.
void TextureCache::finishSwitch() {
  std::unique_ptr<Switch> s = std::move(m_switch);
  for (auto& [name, fresh] : s->regions) {
    auto it = m_regions.find(name);
    if (it == m_regions.end()) {
      m_regions[name] = fresh;
      continue;
    }
    Texture* used = it->second;
    fresh->m_page->retain();
    if (used->m_page) used->m_page->release();
    used->m_page = fresh->m_page;
    used->m_pageX = fresh->m_pageX;
    used->m_pageY = fresh->m_pageY;
    used->m_width = fresh->m_width;
    used->m_height = fresh->m_height;
    used->m_density = fresh->m_density;
    ++used->m_generation;
    fresh->release();
  }
  s->regions.clear();
  for (Texture* page : m_pages) {
    auto it = m_textures.find(page->file());
    if (it != m_textures.end() && it->second == page) {
      m_textures.erase(it);
      page->release();
    }
    page->release();
  }
  m_pages = std::move(s->pages);
  s->pages.clear();
  m_usesHighDensity = s->high;
  ++m_switches;
  logDebug("pictures: the %s set, switched while drawing", m_usesHighDensity ? "2x" : "1x");
}

void TextureCache::removeAll() {
  stopLoader();
  m_switch.reset();
  for (auto& [name, t] : m_textures) t->release();
  for (auto& [name, t] : m_regions) t->release();
  for (Texture* page : m_pages) page->release();
  m_textures.clear();
  m_regions.clear();
  m_pages.clear();
  m_missing.clear();
  m_indexRead = false;
  m_usesHighDensity = false;
  m_indexRoot.clear();
  m_loadingFinished = false;
  m_lateDecodes = m_lateUploads = 0;
}

}  // namespace engine
