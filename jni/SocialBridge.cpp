// SocialBridge.cpp - the exported functions that call the Java host's static methods.
//
// Each looks the method up through the engine's JNI support; a failed look-up (no VM, or a host
// without the class or method) leaves no Java exception pending, is logged and drops the call.
// An exception thrown by a host method is reported and cleared: left pending, it would make the
// next JNI call undefined and escape into the host's render loop. The library entry installs
// `makeJavaSocialHost()` as the game's social host, so the game's calls arrive here.
#include "SocialBridge.h"

#include <jni.h>

#include <string>

#include "Game.h"
#include "Jni.h"
#include "engine/Log.h"

using engine::Jni;
using engine::JniMethodInfo;

namespace {

const char* const kLeaderboardClass = "com/social/Google/GoogleLeaderboard";
const char* const kSocialClass = "com/social/Google/GoogleSocial";
const char* const kWebClass = "com/social/Web/WebOp";

void logCall(const char* method, const char* ending) {
  const std::string line = std::string("Android : ") + method + ending;
  game::logLine(line);
}

// Looks up a static void method and logs the outcome; true when it can be called.
bool begin(JniMethodInfo& info, const char* className, const char* method, const char* signature) {
  if (!Jni::getStaticMethodInfo(info, className, method, signature)) {
    logCall(method, "() failed find class");
    return false;
  }
  logCall(method, "() start");
  return true;
}

// Reports and clears what the host method threw; true if it threw.
bool clearHostException(JNIEnv* env, const char* method) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();  // the stack trace, on the host's error stream
  env->ExceptionClear();
  logCall(method, "() raised a Java exception");
  return true;
}

void end(JniMethodInfo& info, const char* method) {
  clearHostException(info.env, method);
  info.env->DeleteLocalRef(info.classID);
  logCall(method, "() end");
}

}  // namespace

extern "C" {

void showLeaderboardJNI() {
  JniMethodInfo info;
  if (!begin(info, kLeaderboardClass, "showLeaderboard", "()V")) return;
  info.env->CallStaticVoidMethod(info.classID, info.methodID);
  end(info, "showLeaderboard");
}

void sendScoreJNI(long score) {
  JniMethodInfo info;
  if (!begin(info, kLeaderboardClass, "sendScore", "(J)V")) return;
  info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jlong>(score));
  end(info, "sendScore");
}

void sendScoresJNI(int board, long score) {
  JniMethodInfo info;
  if (!begin(info, kLeaderboardClass, "sendScores", "(IJ)V")) return;
  info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(board), static_cast<jlong>(score));
  end(info, "sendScores");
}

void showMoregameJNI() {
  JniMethodInfo info;
  if (!begin(info, kSocialClass, "showMoregame", "()V")) return;
  info.env->CallStaticVoidMethod(info.classID, info.methodID);
  end(info, "showMoregame");
}

// The URL is UTF-8; the host gets it as the same characters. A null URL, or one the VM cannot
// make a string of, is dropped with a log line: the host method never sees a null page.
void openUrlJNI(const char* url) {
  engine::logDebug("===== Open web page ======");
  JniMethodInfo info;
  if (!Jni::getStaticMethodInfo(info, kWebClass, "openPage", "(Ljava/lang/String;)V")) return;
  jstring page = Jni::newString(info.env, url);
  if (!page) {
    engine::logDebug("openUrl: no page to pass to the host (null URL)");
    info.env->DeleteLocalRef(info.classID);
    return;
  }
  info.env->CallStaticVoidMethod(info.classID, info.methodID, page);
  clearHostException(info.env, "openPage");
  info.env->DeleteLocalRef(info.classID);
  info.env->DeleteLocalRef(page);
}

}  // extern "C"

namespace {

class JavaSocialHost : public SocialHost {
 public:
  void showLeaderboard() override { showLeaderboardJNI(); }
  void sendScore(long score) override { sendScoreJNI(score); }
  void sendScores(int board, long score) override { sendScoresJNI(board, score); }
  void showMoregame() override { showMoregameJNI(); }
  void openUrl(const char* url) override { openUrlJNI(url); }
};

}  // namespace

std::unique_ptr<SocialHost> makeJavaSocialHost() { return std::unique_ptr<SocialHost>(new JavaSocialHost()); }
