// Jni.cpp - the Java VM handed over at load time and static method look-up.
#include "engine/Jni.h"

#include "engine/Log.h"

namespace engine {

namespace {
JavaVM* g_vm = nullptr;
}

void Jni::setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* Jni::getJavaVM() { return g_vm; }

JNIEnv* Jni::getEnv() {
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint got = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (got == JNI_OK) return env;
  if (got == JNI_EDETACHED && g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK)
    return env;
  logDebug("jni: cannot get the environment of this thread");
  return nullptr;
}

bool Jni::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = env->FindClass(className);
  if (!cls) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return false;
  }
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (!method) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

}  // namespace engine
