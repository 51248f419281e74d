// Jni.h - keeps the Java VM the library was loaded by and finds static methods.
//
// Without a VM (desktop, headless) every look-up fails. A failed look-up clears the pending Java
// exception so the VM carries on.
#pragma once

#include <jni.h>

namespace engine {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;
  jmethodID methodID = nullptr;
};

class Jni {
 public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  /// The calling thread's environment (attaching the thread if needed); null without a VM.
  static JNIEnv* getEnv();
  /// Finds a static method; on success `info` holds the environment, a local class reference
  /// (the caller deletes it) and the method id.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);
};

}  // namespace engine
