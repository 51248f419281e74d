// Jni.cpp - the Java VM handed over at load time and static method look-up.
#include "Jni.h"

#include "engine/Log.h"
#include "engine/String.h"

namespace engine {

namespace {
// Reaches Java through one process-wide VM pointer, which has to be set before an environment can
// be had. Environments belong to threads, so getEnv asks the VM again on each call and the method
// look-up starts from it. The string conversions use the environment their caller passes in and
// leave the encoding work to the UTF-16 converters.
JavaVM* g_vm = nullptr;
}

void Jni::setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* Jni::getJavaVM() { return g_vm; }

JNIEnv* Jni::getEnv() {
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint got = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (got == JNI_OK) return env;
  // A thread the VM does not know yet is attached here, and its later calls then take the JNI_OK
  // path.
  if (got == JNI_EDETACHED && g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) return env;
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
    // The caller receives the class reference only on success, so this path has to free it.
    env->DeleteLocalRef(cls);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

std::string Jni::toUtf8(JNIEnv* env, jstring text) {
  if (!env || !text) return std::string();
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return std::string();
  }
  static_assert(sizeof(jchar) == sizeof(char16_t), "Java characters are UTF-16 code units");
  // The length counts UTF-16 units and is passed along because the VM's characters need not end in
  // a zero. The conversion copies them out before the release below makes the pointer invalid.
  std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
  env->ReleaseStringChars(text, chars);
  return out;
}

jstring Jni::newString(JNIEnv* env, const char* utf8) {
  if (!env || !utf8) return nullptr;
  const std::u16string units = utf8ToUtf16(utf8);
  jstring out = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  if (!out && env->ExceptionCheck()) env->ExceptionClear();  // out of memory in the VM
  return out;
}

}  // namespace engine
