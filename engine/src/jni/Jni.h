// Jni.h - keeps the Java VM the library was loaded by and finds static methods.
//
// Without a VM (desktop, headless) every look-up fails. A failed look-up clears the pending Java
// exception so the VM carries on.
#pragma once

#include <jni.h>

#include <string>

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

  // Java strings cross as UTF-16 and are converted here: the JVM's own UTF-8 calls use its
  // modified form, in which a character outside the BMP is two three-byte sequences, so a path
  // holding one would name another file than the host's.
  /// A Java string as UTF-8 ("" for null or when the VM cannot hand over the characters).
  static std::string toUtf8(JNIEnv* env, jstring text);
  /// A new local Java string from UTF-8 text (ill-formed bytes become U+FFFD); null for a null
  /// text or when the VM cannot make it, with no Java exception left pending.
  static jstring newString(JNIEnv* env, const char* utf8);
};

}  // namespace engine
