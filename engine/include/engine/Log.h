// Log.h - the debug log, the assertion log and the platform log line format.
//
// Every line goes to standard error and, when set, to a sink (tests capture lines with it).
// The assertion log reports a failed condition and lets the program carry on.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// printf-style line to the debug log.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Reports `message` when `condition` is false; never stops the program.
void logAssert(bool condition, const char* message);
/// A platform log line: priority 3 is debug ("D/tag: text").
void logPlatform(int priority, const char* tag, const char* text);

/// Receives every log line (without the trailing newline); pass an empty function to remove it.
void setLogSink(std::function<void(const std::string&)> sink);
/// Silences standard error (the sink still receives lines); tests that provoke errors use it.
void setLogQuiet(bool quiet);

}  // namespace engine
