// The bridge's strings on a real JVM created in this process, with the stub host classes on its
// class path (they record what they are called with): text crosses between UTF-8 here and
// UTF-16 in Java unchanged, whatever characters it holds.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Jni.h"
#include "SocialBridge.h"
#include "engine/Log.h"

using engine::Jni;

namespace {

// Created on the first call and kept for the whole process, so both tests share one JVM. A failed
// creation is kept too, as null, which is why each test asserts on the result. The JNIEnv is valid
// only on the thread that made the first call.
JNIEnv* jvm() {
  static JNIEnv* env = [] {
    std::string classPath = std::string("-Djava.class.path=") + CRAPS_JVM_CLASS_PATH;
    // The option holds only a pointer into classPath, so that string has to live until
    // JNI_CreateJavaVM returns.
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* made = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&made), &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
    // openUrlJNI is given no JNIEnv, so the VM is registered here, before a test can call it.
    Jni::setJavaVM(vm);
    return made;
  }();
  return env;
}

std::u16string fromJava(JNIEnv* env, jstring s) {
  // The length counts UTF-16 units, not characters: the die U+1F3B2 is a surrogate pair and counts
  // as 2.
  const jsize n = env->GetStringLength(s);
  std::u16string out(static_cast<size_t>(n), u'\0');
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(out.data()));
  return out;
}

// What the stub host classes recorded since the last call (table.hosttest.Calls.take()).
std::vector<std::u16string> takeCalls(JNIEnv* env) {
  jclass calls = env->FindClass("table/hosttest/Calls");
  jclass listClass = env->FindClass("java/util/List");
  EXPECT_TRUE(calls && listClass);
  // EXPECT_TRUE does not stop the function, and the method lookups below need both classes.
  if (!calls || !listClass) return {};
  jmethodID take = env->GetStaticMethodID(calls, "take", "()Ljava/util/List;");
  jmethodID size = env->GetMethodID(listClass, "size", "()I");
  jmethodID get = env->GetMethodID(listClass, "get", "(I)Ljava/lang/Object;");
  jobject list = env->CallStaticObjectMethod(calls, take);
  EXPECT_FALSE(env->ExceptionCheck());
  const jint n = env->CallIntMethod(list, size);
  EXPECT_FALSE(env->ExceptionCheck());
  std::vector<std::u16string> out;
  for (jint i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(env->CallObjectMethod(list, get, i));
    EXPECT_FALSE(env->ExceptionCheck());
    out.push_back(fromJava(env, s));
    // This native thread does not return to Java between calls, so local references would pile up
    // unless deleted here.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(list);
  env->DeleteLocalRef(listClass);
  env->DeleteLocalRef(calls);
  return out;
}

}  // namespace

TEST(BridgeInJvm, OpenUrlPassesTheSameCharactersToTheHost) {
  JNIEnv* env = jvm();
  ASSERT_NE(env, nullptr) << "no JVM";
  const struct {
    const char* what;
    const char* url;
    std::u16string received;
  } cases[] = {
      {"plain", "https://example.org/craps", u"openPage(https://example.org/craps)"},
      {"accents and a die outside the BMP", "https://example.org/d\xc3\xa9/\xf0\x9f\x8e\xb2",
       u"openPage(https://example.org/d\u00e9/\U0001F3B2)"},
      {"ill-formed bytes", "x\xc0\xafy", u"openPage(x\ufffd\ufffdy)"},
  };
  // Each case must leave exactly one recorded call, so a missing or repeated one fails as well. In
  // the last case the bytes C0 and AF each become their own U+FFFD.
  for (const auto& c : cases) {
    openUrlJNI(c.url);
    EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    EXPECT_EQ(takeCalls(env), std::vector<std::u16string>{c.received}) << c.what;
  }

  // A null URL never reaches the host.
  std::vector<std::string> lines;
  engine::setLogQuiet(true);
  engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
  openUrlJNI(nullptr);
  // The sink refers to the local vector, so it is removed before the checks and before the vector
  // goes away.
  engine::setLogSink(nullptr);
  engine::setLogQuiet(false);
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_TRUE(takeCalls(env).empty());
  EXPECT_EQ(lines, (std::vector<std::string>{"===== Open web page ======",
                                             "openUrl: no page to pass to the host (null URL)"}));
}

TEST(BridgeInJvm, JavaStringsArriveAsUtf8) {
  JNIEnv* env = jvm();
  ASSERT_NE(env, nullptr) << "no JVM";
  const struct {
    std::u16string java;
    std::string utf8;
  } cases[] = {
      {u"/data/\U0001F3B2 settings.plist", "/data/\xf0\x9f\x8e\xb2 settings.plist"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    // The length is passed in UTF-16 units: the die goes in as 2 and must come out as the 4 bytes
    // F0 9F 8E B2, not as the 6 of JNI's modified UTF-8.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(c.java.data()), static_cast<jsize>(c.java.size()));
    EXPECT_EQ(Jni::toUtf8(env, s), c.utf8);
    // And back: the same Java string.
    jstring back = Jni::newString(env, c.utf8.c_str());
    // Stops before fromJava would read a null string. The empty text must also give a real, empty
    // Java string.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(fromJava(env, back), c.java);
    env->DeleteLocalRef(back);
    env->DeleteLocalRef(s);
  }
  // A null Java string turns into empty text, while a null C string stays null on the way to Java.
  EXPECT_EQ(Jni::toUtf8(env, nullptr), "");
  EXPECT_EQ(Jni::newString(env, nullptr), nullptr);
}
