// Log.cpp - log lines to standard error and to an optional sink.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Every log call builds one line and passes it to emit, which writes it to standard error and then
// to the sink. g_mutex guards the sink and the quiet flag and keeps lines from different threads
// whole.
std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
bool g_quiet = false;

void emit(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_quiet) std::fprintf(stderr, "%s\n", line.c_str());
  // The sink runs with g_mutex held, so it must not log or call setLogSink or setLogQuiet itself.
  // Quiet mode doesn't silence it.
  if (g_sink) g_sink(line);
}
}  // namespace

void logDebug(const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 4095 characters plus the terminator.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  emit(buf);
}

void logAssert(bool condition, const char* message) {
  if (condition) return;
  emit(std::string("Assert failed: ") + (message ? message : ""));
}

void logPlatform(int priority, const char* tag, const char* text) {
  // The priority is the index: 3 gives D, 6 gives E, and anything outside 0 to 7 gives '?'.
  static const char kLetters[] = "??VDIWEF";
  const char letter = priority >= 0 && priority < 8 ? kLetters[priority] : '?';
  emit(std::string(1, letter) + "/" + (tag ? tag : "") + ": " + (text ? text : ""));
}

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sink = std::move(sink);
}

void setLogQuiet(bool quiet) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_quiet = quiet;
}

}  // namespace engine
