// String.h - formatted strings and conversion between UTF-8 and UTF-16.
#pragma once

#include <string>

namespace engine {

/// printf-style formatting into a new string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// UTF-16 (as Java strings hold it) to UTF-8: a surrogate pair becomes one four-byte sequence,
/// an unpaired surrogate U+FFFD.
std::string utf16ToUtf8(const char16_t* text, size_t length);
/// UTF-8 to UTF-16; every byte that does not start a well-formed sequence (overlong forms,
/// encoded surrogates and values past U+10FFFF included) becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);

/// `text` as a JSON string, quotes included (", \, control characters escaped; UTF-8 kept).
std::string jsonQuoted(const std::string& text);

}  // namespace engine
