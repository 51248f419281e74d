// Engine.cpp - start-up and shutdown of the process-wide services, in one order.
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NullRenderer.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "engine/Texture.h"

namespace engine {

namespace {

// State that outlives a single call: startup fills it, shutdown empties it, and setRenderer swaps
// its renderer. This struct owns the renderer; the Director and Renderer::setActive are given only
// the raw pointer.
struct Running {
  bool started = false;
  bool ownsLogSink = false;
  std::unique_ptr<Renderer> renderer;
  Size designSize;  // the host's, for the 2x pictures when the drawable changes
};

Running& running() {
  static Running r;
  return r;
}

}  // namespace

void startup(HostServices services) {
  // Starting twice first runs a full shutdown, so the earlier host's log sink and renderer are
  // released before new ones are installed.
  if (running().started) shutdown();
  Running& r = running();
  r.started = true;

  // Without a sink of the host's, one set before start-up (a test's capture) stays.
  r.ownsLogSink = static_cast<bool>(services.logSink);
  if (r.ownsLogSink) setLogSink(std::move(services.logSink));
  Random::clearScript();
  Random::clearAnswers();
  if (services.seed)
    Random::seed(*services.seed);
  else
    Random::seedFromSystem();
  Files::setAssetRoot(services.assetRoot);
  // A host that gives no drawable width is treated as having one pixel per point.
  const Size drawable = services.drawableSize.width > 0 ? services.drawableSize : services.viewSize;
  r.designSize = services.designSize;
  TextureCache::shared().setHighDensity(TextureCache::wantsHighDensity(drawable, services.designSize));
  // Pixels per point on the tighter axis: a 2048x1400 drawable over a 1024x768 view gives min(2,
  // 1.82) = 1.82. An empty view gives 1 instead of dividing by zero.
  setLabelRasterScale(
      services.viewSize.width > 0 && services.viewSize.height > 0
          ? std::min(drawable.width / services.viewSize.width, drawable.height / services.viewSize.height)
          : 1.f);
  Settings::shared().open(services.settingsPath);
  Audio::shared().setBackend(std::move(services.audio));
  setMessageBoxBackend(std::move(services.messageBox));
  setRenderer(std::move(services.renderer));

  View::shared().setFrameSize(services.viewSize);
  Director& director = Director::shared();
  director.setView(&View::shared());
  director.setAnimationInterval(services.animationInterval);
  // Comes last, once the view, renderer and interval are set.
  director.startAnimation();
}

void shutdown() {
  Running& r = running();
  if (!r.started) return;
  Director& director = Director::shared();
  director.end();
  Settings::shared().flushNow();
  Settings::shared().close();
  // Textures and fonts are dropped while the renderer still exists.
  TextureCache::shared().removeAll();
  clearFontCache();
  AutoreleasePool::shared().drain();
  Audio::shared().setBackend(nullptr);
  setMessageBoxBackend(nullptr);
  // Both raw pointers are cleared before the reset below destroys the renderer they point to.
  director.setRenderer(nullptr);
  Renderer::setActive(nullptr);
  r.renderer.reset();
  if (r.ownsLogSink) setLogSink({});
  r.ownsLogSink = false;
  r.started = false;
}

bool isStarted() { return running().started; }

void setDrawableSize(const Size& drawablePixels) {
  const Size view = View::shared().frameSize();
  // An empty drawable falls back to the view's size, giving a label scale of 1.
  const Size drawable = drawablePixels.width > 0 && drawablePixels.height > 0 ? drawablePixels : view;
  TextureCache::shared().switchHighDensity(TextureCache::wantsHighDensity(drawable, running().designSize));
  if (view.width > 0 && view.height > 0)
    setLabelRasterScale(std::min(drawable.width / view.width, drawable.height / view.height));
}

void setRenderer(std::unique_ptr<Renderer> renderer) {
  Running& r = running();
  if (!renderer) renderer.reset(new NullRenderer());
  Director::shared().setRenderer(renderer.get());
  Renderer::setActive(renderer.get());
  // Needs the new renderer already active. The old one is destroyed only by the move below, when
  // nothing set here points to it any more.
  if (renderer->drawsPixels()) drawPendingGlyphs();
  r.renderer = std::move(renderer);
}

Renderer& renderer() {
  Running& r = running();
  // Installs a NullRenderer on demand, so the reference is valid even before startup or after
  // shutdown.
  if (!r.renderer) setRenderer(nullptr);
  return *r.renderer;
}

}  // namespace engine
