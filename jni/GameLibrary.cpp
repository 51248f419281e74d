// GameLibrary.cpp - the library entry: what the Java host calls (class table.host.NativeBridge).
//
// The host loads the library, may name the asset folder and the settings file, then starts the
// renderer with its surface size, calls one frame per display refresh, forwards its lifecycle
// and touches. Every call but the touch natives belongs on the host's render thread. The touch
// natives may come from any thread (a host's UI thread): they only hand the event to the
// director's locked queue, in view coordinates (origin top-left, mapped from the surface into the
// game's 4:3 layout box), and it is delivered at the
// start of the next frame; nothing here touches the game's nodes.
//
// The first renderer start-up starts the engine (`engine::startup`) and then creates and launches
// the game's application delegate. When the host's class loader is collected the VM calls
// `JNI_OnUnload` and closes the library: the delegate goes, the engine shuts down, and what the
// game keeps beyond the library's own statics (the shape cache's definitions, the social host) is
// released, so the next load by a new class loader starts clean.
//
// There is no GL context on the machines this library is tested on, so the library draws with
// the null renderer; a device build installs the GL renderer here instead.
#include <jni.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Game.h"
#include "Jni.h"
#include "SocialBridge.h"
#include "engine/Audio.h"  // complete types for HostServices
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"

using namespace engine;

namespace {

struct LibraryState {
  std::unique_ptr<engine::Application> app;  // created by the first renderer start-up, kept until unload
  std::string assetRoot;
  std::string settingsPath;
  // The surface's fit of the layout box: set once before `launched`, read by the touch natives.
  Letterbox fit = fitLetterbox(Size(1024, 768), Size(1024, 768), false);
  std::atomic<bool> launched{false};  // read by the touch natives on any thread
  // Held for each call of the render thread. Whatever ends the library (its unload, the process
  // exiting) takes it first, so it waits for the frame in progress, and then closes the library:
  // no frame runs on what is being torn down.
  std::mutex frame;
  bool closed = false;
};

LibraryState& state() {
  static LibraryState* s = new LibraryState();  // outlives every static the frames use
  return *s;
}

// A process exiting (a JVM's System.exit while its render thread is in a frame) runs the
// destructors of the library's statics on the exiting thread. This runs before those of every
// static made before it was registered, which is at launch, once the engine and the game have
// started.
void closeAtExit() {
  LibraryState& s = state();
  std::lock_guard<std::mutex> lock(s.frame);
  s.closed = true;
  s.launched = false;
}

// A host's point that is not a finite number is dropped here (the director's queue refuses it too).
void queueIfFinite(TouchPhase phase, jint id, jfloat x, jfloat y) {
  if (std::isfinite(x) && std::isfinite(y))
    Director::shared().queueTouch(phase, id, state().fit.toContent(Point(x, y)));
}

void queue(TouchPhase phase, jint id, jfloat x, jfloat y) {
  if (!state().launched) return;  // nothing runs before the renderer has started
  queueIfFinite(phase, id, x, y);
}

void queueAll(JNIEnv* env, TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
  if (!state().launched || !ids || !xs || !ys) return;
  jsize n = env->GetArrayLength(ids);
  if (env->GetArrayLength(xs) < n) n = env->GetArrayLength(xs);
  if (env->GetArrayLength(ys) < n) n = env->GetArrayLength(ys);
  std::vector<jint> id(n);
  std::vector<jfloat> x(n), y(n);
  env->GetIntArrayRegion(ids, 0, n, id.data());
  env->GetFloatArrayRegion(xs, 0, n, x.data());
  env->GetFloatArrayRegion(ys, 0, n, y.data());
  for (jsize i = 0; i < n; ++i) queueIfFinite(phase, id[i], x[i], y[i]);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  Jni::setJavaVM(vm);
  game::installSocialHost(makeJavaSocialHost());
  return JNI_VERSION_1_4;
}

// The class loader that loaded the library was collected, so no native of it can be called any
// more; the VM closes the library after this returns (on a thread of its own). The game's
// singletons are never destroyed: their objects outlive the library's statics (the next load makes
// new ones), so what they hold is released here.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
  LibraryState& s = state();
  std::lock_guard<std::mutex> lock(s.frame);  // a frame in progress ends first
  s.launched = false;
  s.app.reset();
  engine::shutdown();
  game::releaseProcessState();
  Jni::setJavaVM(nullptr);
  s.assetRoot.clear();
  s.settingsPath.clear();
  logDebug("jni: unloaded; %d engine objects alive", Ref::liveObjects());
}

// Where the assets are and where the settings are kept; read by the first renderer start-up.
JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeSetPaths(JNIEnv* env, jclass, jstring assetRoot,
                                                                   jstring settingsPath) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed) return;
  if (state().app) {
    logDebug("jni: paths are fixed once the game has launched; ignored");
    return;
  }
  state().assetRoot = Jni::toUtf8(env, assetRoot);
  state().settingsPath = Jni::toUtf8(env, settingsPath);
}

// The host's renderer has (re)started with a surface of `width` x `height` pixels.
JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeInit(JNIEnv*, jclass, jint width, jint height) {
  LibraryState& s = state();
  std::lock_guard<std::mutex> lock(s.frame);
  if (s.closed) return;
  if (s.app) {
    // The surface was re-created (the context was lost): upload everything again and tell the
    // engine's observers. The lifecycle stays the host's: the frame loop, music and effects
    // resume on nativeOnResume only, so a surface made while in the background stays silent.
    logDebug("jni: surface re-created; reloading graphics");
    engine::renderer().reloadGraphics();
    Notifications::shared().post(kComeToForeground);
    return;
  }
  logDebug("jni: launching on a %dx%d surface", static_cast<int>(width), static_cast<int>(height));
  if (s.settingsPath.empty()) logDebug("jni: no settings file given; settings are kept in memory only");
  HostServices services;  // null renderer, audio and message box; the default log sink (stderr)
  // The game is laid out for the surface's 4:3 layout box; touches in surface pixels are mapped
  // into it through the same fit a GL renderer draws it with.
  const Size surface(static_cast<float>(width), static_cast<float>(height));
  services.viewSize = layoutBox(surface);
  services.designSize = game::designSize();
  s.fit = fitLetterbox(services.viewSize, surface, false);
  services.settingsPath = s.settingsPath;
  services.assetRoot = s.assetRoot;      // empty: relative to the working folder
  engine::startup(std::move(services));  // no seed: from the system
  s.app = game::createApplication();
  s.launched = true;
  s.app->run();
  std::atexit(closeAtExit);
}

// One frame of the animation interval: the host paces, the game always steps 1/60 s.
JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeRender(JNIEnv*, jclass) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed || !state().app) return;
  Director& director = Director::shared();
  director.mainLoop(director.getAnimationInterval());
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeOnPause(JNIEnv*, jclass) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed || !state().app) return;
  state().app->applicationDidEnterBackground();
  // A backgrounded application may be killed without notice: make the stored settings durable.
  Settings::shared().flushNow();
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeOnResume(JNIEnv*, jclass) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed || !state().app) return;
  state().app->applicationWillEnterForeground();
}

// The screen's controls as JSON (game::controlsJson), for the host's accessibility tree.
JNIEXPORT jstring JNICALL Java_table_host_NativeBridge_nativeControls(JNIEnv* env, jclass) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed || !state().app) return Jni::newString(env, "{\"screen\": \"\", \"controls\": []}");
  return Jni::newString(env, game::controlsJson(game::describeControls()).c_str());
}

// Does what a finger does on a control of the last list; false when the screen changed since.
JNIEXPORT jboolean JNICALL Java_table_host_NativeBridge_nativePerformControl(JNIEnv*, jclass, jint action) {
  std::lock_guard<std::mutex> lock(state().frame);
  if (state().closed || !state().app) return JNI_FALSE;
  return game::performControl(static_cast<int>(action)) ? JNI_TRUE : JNI_FALSE;
}

// What the game announced since the last call, one announcement a line ("" for none).
JNIEXPORT jstring JNICALL Java_table_host_NativeBridge_nativeTakeAnnouncements(JNIEnv* env, jclass) {
  std::lock_guard<std::mutex> lock(state().frame);
  std::string text;
  if (!state().closed && state().app)
    for (const std::string& line : game::takeAnnouncements()) text += line + "\n";
  return Jni::newString(env, text.c_str());
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
  queue(TouchPhase::Began, id, x, y);
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
  queue(TouchPhase::Ended, id, x, y);
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                      jfloatArray xs, jfloatArray ys) {
  queueAll(env, TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_table_host_NativeBridge_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                        jfloatArray xs, jfloatArray ys) {
  queueAll(env, TouchPhase::Cancelled, ids, xs, ys);
}

}  // extern "C"
