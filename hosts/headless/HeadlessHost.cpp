// HeadlessHost.cpp
#include "HeadlessHost.h"

#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#ifndef CRAPS_ASSET_DIR
// Fallback when the build defines no folder: a relative path, so it depends on the directory the
// process is started in.
#define CRAPS_ASSET_DIR "assets"
#endif

namespace headless {

using namespace engine;

std::string HeadlessHost::defaultAssetRoot() { return CRAPS_ASSET_DIR; }

// Only the services set here differ from the defaults of HostServices; options is read in full
// before startup takes the services over.
HeadlessHost::HeadlessHost(const Options& options) : m_options(options) {
  HostServices services;
  services.viewSize = options.layoutBox ? layoutBox(options.size) : options.size;
  services.animationInterval = kFrame;
  services.settingsPath = options.settingsPath;
  services.assetRoot = options.assetRoot.empty() ? defaultAssetRoot() : options.assetRoot;
  services.seed = options.seed;
  services.designSize = options.designSize;
  startup(std::move(services));
}

HeadlessHost::~HeadlessHost() { shutdown(); }

void HeadlessHost::setRenderer(std::unique_ptr<Renderer> renderer) { engine::setRenderer(std::move(renderer)); }

Size HeadlessHost::viewSize() const { return Director::shared().getWinSize(); }

// Undoes the letterbox first, then changes the origin from top-left to the scene's bottom-left;
// the fit works in top-left view points, so the order matters.
Point HeadlessHost::windowToScene(const Point& window) const {
  const Size view = viewSize();
  const Point inView = fitLetterbox(view, m_options.size, false).toContent(window);
  return Director::shared().convertToGL(inView);
}

engine::Renderer& HeadlessHost::renderer() { return engine::renderer(); }

// A checked cast, because setRenderer may have put another kind of renderer in place.
NullRenderer* HeadlessHost::nullRenderer() { return dynamic_cast<NullRenderer*>(&engine::renderer()); }

bool HeadlessHost::launch(Application& app) { return app.run(); }

void HeadlessHost::frame(bool draw) { Director::shared().mainLoop(kFrame, draw); }
void HeadlessHost::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}
// Rounds to the nearest whole frame: 0.01 s is 0.6 of a frame and runs one, 0.008 s is 0.48 and
// runs none.
void HeadlessHost::seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

// Flips y against the view's height, not the window's: in a view 768 high, y 100 becomes 668.
Point HeadlessHost::toView(float x, float y) const { return Point(x, Director::shared().getWinSize().height - y); }

void HeadlessHost::touchDown(float x, float y, intptr_t id) {
  Director::shared().queueTouch(TouchPhase::Began, id, toView(x, y));
}
void HeadlessHost::touchMove(float x, float y, intptr_t id) {
  Director::shared().queueTouch(TouchPhase::Moved, id, toView(x, y));
}
void HeadlessHost::touchUp(float x, float y, intptr_t id) {
  Director::shared().queueTouch(TouchPhase::Ended, id, toView(x, y));
}
void HeadlessHost::touchCancel(float x, float y, intptr_t id) {
  Director::shared().queueTouch(TouchPhase::Cancelled, id, toView(x, y));
}
// The frame between the two puts press and release in separate updates; both use the default
// finger id, so they belong to one touch.
void HeadlessHost::tap(float x, float y) {
  touchDown(x, y);
  frame();
  touchUp(x, y);
  frame();
}

void HeadlessHost::key(Key key) { Director::shared().queueKey(key); }

NullAudio& HeadlessHost::audio() { return static_cast<NullAudio&>(Audio::shared().backend()); }
// The cast is unchecked: a replacement message box must derive from RecordingMessageBox, as the
// driver's does.
RecordingMessageBox& HeadlessHost::messages() { return static_cast<RecordingMessageBox&>(messageBoxBackend()); }

namespace {
// Tests a node before its children, so a parent wins over a descendant with the same tag; a null
// node, such as no running scene, gives null.
Node* findTag(Node* node, int tag) {
  if (!node) return nullptr;
  if (node->getTag() == tag) return node;
  for (Node* child : node->getChildren())
    if (Node* found = findTag(child, tag)) return found;
  return nullptr;
}
void findImage(Node* node, const std::string& image, std::vector<Node*>& out) {
  if (!node) return;
  if (auto* s = dynamic_cast<Sprite*>(node)) {
    // A sprite directly under a menu item is left out, since the item answers for its picture
    // through currentImage and would otherwise be counted twice.
    if (s->getImage() == image && !dynamic_cast<MenuItem*>(node->getParent())) out.push_back(node);
  } else if (auto* item = dynamic_cast<MenuItem*>(node)) {
    if (item->currentImage() == image) out.push_back(node);
  }
  // The search goes on below a match, so nested matches are listed too, parents first.
  for (Node* child : node->getChildren()) findImage(child, image, out);
}
}  // namespace

Node* HeadlessHost::findByTag(int tag) const { return findTag(Director::shared().getRunningScene(), tag); }

std::vector<Node*> HeadlessHost::findByImage(const std::string& image) const {
  std::vector<Node*> out;
  findImage(Director::shared().getRunningScene(), image, out);
  return out;
}

}  // namespace headless
