// String.h - formatted strings.
#pragma once

#include <string>

namespace engine {

/// printf-style formatting into a new string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
