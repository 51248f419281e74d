// PropertyList.h - reading and writing XML property lists.
//
// Supports dict, array, string, integer, real, true and false. Dictionaries keep the order of
// their keys in the file; a key written twice is kept twice (readers can tell) and look-ups find
// the later one. Strings can be read as ints, floats or points ("{x,y}"), as the shape
// files store numbers. Malformed input yields an empty (null) value and one log line; it never
// crashes (the reader is fuzzed).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class PlistValue {
 public:
  enum class Type { Null, Dict, Array, String, Integer, Real, Bool };

  PlistValue() = default;
  static PlistValue makeString(std::string s);
  /// `plain`: false for an integer read from text that is not written plainly (isPlainInteger).
  static PlistValue makeInteger(long long v, bool plain = true);
  static PlistValue makeReal(double v);
  static PlistValue makeBool(bool v);
  static PlistValue makeDict();
  static PlistValue makeArray();

  Type type() const { return m_type; }
  bool isNull() const { return m_type == Type::Null; }
  bool isDict() const { return m_type == Type::Dict; }
  bool isArray() const { return m_type == Type::Array; }

  /// Dictionary look-up (the later entry of a repeated key); null when absent or not a dictionary.
  const PlistValue* find(const std::string& key) const;
  /// Entries of a dictionary or elements of an array.
  size_t count() const;
  /// Array element; null when out of range or not an array.
  const PlistValue* at(size_t index) const;
  const std::vector<std::pair<std::string, PlistValue>>& entries() const { return m_entries; }
  const std::vector<PlistValue>& elements() const { return m_elements; }

  /// Text of a string (numbers and bools are written out).
  std::string asString() const;
  /// Integer value; strings are parsed like atoi, reals truncate.
  int asInt() const;
  /// An integer written plainly: decimal digits with an optional minus sign, no leading zero, no
  /// sign on 0, nothing else (what writePlist writes, and every integer made in memory). The
  /// reader takes "5.9", "1e9", "12abc", "0x10", " 7", "+6" and "07" as integers too (their
  /// leading number); readers that must not guess refuse those.
  bool isPlainInteger() const { return m_type == Type::Integer && m_plain; }
  /// The first key of a dictionary (at any depth) that appears twice in its dictionary; null
  /// when none does.
  const std::string* repeatedKey() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  bool asBool() const;
  /// A "{x,y}" string as a point; (0, 0) when it is not one.
  Point asPoint() const;

  /// Replaces the entry of `key`, or adds it at the end.
  void set(const std::string& key, PlistValue value);
  /// Adds an entry at the end even when `key` is already present, as a document may have it.
  void add(const std::string& key, PlistValue value);
  void push(PlistValue value);

 private:
  Type m_type = Type::Null;
  std::string m_string;
  long long m_integer = 0;
  bool m_plain = true;  // an integer: written plainly (see isPlainInteger)
  double m_real = 0;
  bool m_bool = false;
  std::vector<std::pair<std::string, PlistValue>> m_entries;
  std::vector<PlistValue> m_elements;
};

/// Parses a property list document; null on malformed input (with one log line).
PlistValue parsePlist(const char* data, size_t size);
/// Reads a property list file (plain names resolve in the asset folder); null when missing or bad.
PlistValue readPlistFile(const std::string& file);
/// The property list of an asset file (a shape file), parsed once: later calls give the same value
/// without reading or parsing it again while the file keeps its size and modification time (the
/// shape cache reads the shape files through it).
const PlistValue& readAssetPlist(const std::string& file);
/// A property list document holding `root` (what parsePlist reads back as the same value).
std::string writePlist(const PlistValue& root);
/// Appends `text` to `out` with the characters XML reserves in text (&, <, >) as entities.
void appendXmlEscaped(std::string& out, const std::string& text);
/// Parses "{x,y}"; false when the text is not a point.
bool parsePointText(const std::string& text, Point& out);

}  // namespace engine
