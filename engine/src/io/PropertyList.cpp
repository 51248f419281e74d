// PropertyList.cpp - XML property lists read through pugixml into PlistValue trees.
#include "engine/PropertyList.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_set>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

// Turns XML property lists into trees of PlistValue and writes such trees back as XML. parsePlist
// lets pugixml parse the bytes, steps inside the plist element and has convert build the tree
// recursively through the make functions, add and push; a failure gives the caller a default
// PlistValue and puts the reason in the debug log. The accessors convert between types on request,
// with a fallback where no conversion exists. readPlistFile parses on each call, while
// readAssetPlist keeps parsed trees by path and first compares the file's size and modification
// time.
PlistValue PlistValue::makeString(std::string s) {
  PlistValue v;
  v.m_type = Type::String;
  v.m_string = std::move(s);
  return v;
}
// `plain` records whether the source text was the number's ordinary spelling, which convert finds
// out with isPlainIntegerText. The conversions below use the number alone.
PlistValue PlistValue::makeInteger(long long i, bool plain) {
  PlistValue v;
  v.m_type = Type::Integer;
  v.m_integer = i;
  v.m_plain = plain;
  return v;
}
PlistValue PlistValue::makeReal(double d) {
  PlistValue v;
  v.m_type = Type::Real;
  v.m_real = d;
  return v;
}
PlistValue PlistValue::makeBool(bool b) {
  PlistValue v;
  v.m_type = Type::Bool;
  v.m_bool = b;
  return v;
}
PlistValue PlistValue::makeDict() {
  PlistValue v;
  v.m_type = Type::Dict;
  return v;
}
PlistValue PlistValue::makeArray() {
  PlistValue v;
  v.m_type = Type::Array;
  return v;
}

// The result points into this value, so it must not be kept across a change to the dict.
const PlistValue* PlistValue::find(const std::string& key) const {
  if (m_type != Type::Dict) return nullptr;
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)  // the later of a repeated key
    if (it->first == key) return &it->second;
  return nullptr;
}

// A key added twice counts twice.
size_t PlistValue::count() const {
  if (m_type == Type::Dict) return m_entries.size();
  if (m_type == Type::Array) return m_elements.size();
  return 0;
}

const PlistValue* PlistValue::at(size_t index) const {
  if (m_type != Type::Array || index >= m_elements.size()) return nullptr;
  return &m_elements[index];
}

std::string PlistValue::asString() const {
  switch (m_type) {
    case Type::String:
      return m_string;
    case Type::Integer:
      return std::to_string(m_integer);
    case Type::Real: {
      char buf[64];
      // Nine significant digits are for reading, not for storage: 1234567890.5 becomes
      // 1.23456789e+09. writeValue prints reals itself for that reason.
      std::snprintf(buf, sizeof buf, "%.9g", m_real);
      return buf;
    }
    case Type::Bool:
      return m_bool ? "true" : "false";
    default:
      return "";
  }
}

int PlistValue::asInt() const {
  switch (m_type) {
    case Type::String: {
      // Takes the leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
      const long long v = std::strtoll(m_string.c_str(), nullptr, 10);
      return static_cast<int>(v);
    }
    case Type::Integer:
      return static_cast<int>(m_integer);
    case Type::Real: {
      // Casting a double that int cannot hold is undefined, so 3e9 gives 0. The test is written
      // negated so that NaN, which fails both comparisons, lands here too.
      if (!(m_real > -2147483648.0 && m_real < 2147483648.0)) return 0;
      return static_cast<int>(m_real);
    }
    case Type::Bool:
      return m_bool ? 1 : 0;
    default:
      return 0;
  }
}

double PlistValue::asDouble() const {
  switch (m_type) {
    case Type::String:
      return std::strtod(m_string.c_str(), nullptr);
    case Type::Integer:
      return static_cast<double>(m_integer);
    case Type::Real:
      return m_real;
    case Type::Bool:
      return m_bool ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

bool PlistValue::asBool() const {
  switch (m_type) {
    case Type::Bool:
      return m_bool;
    case Type::String:
      // Only lower-case "true" or a leading non-zero integer counts: "2x" is true, "yes" and "0.5"
      // are false.
      return m_string == "true" || std::strtoll(m_string.c_str(), nullptr, 10) != 0;
    case Type::Integer:
      return m_integer != 0;
    case Type::Real:
      return m_real != 0;
    default:
      return false;
  }
}

Point PlistValue::asPoint() const {
  Point p;
  // The result is not checked because parsePointText leaves `p` as constructed when the text is no
  // point.
  if (m_type == Type::String) parsePointText(m_string, p);
  return p;
}

// Looks for a key that occurs twice in one dict, checking this level before going into the values,
// so an outer repeat is reported before a nested one. The same key in two different dicts is no
// repeat. The result points into the tree.
const std::string* PlistValue::repeatedKey() const {
  if (m_type == Type::Dict) {
    // Views suffice because the entries own the key text and do not change during the search.
    std::unordered_set<std::string_view> seen;
    for (const auto& entry : m_entries)
      if (!seen.insert(entry.first).second) return &entry.first;
    for (const auto& entry : m_entries)
      if (const std::string* key = entry.second.repeatedKey()) return key;
  }
  for (const PlistValue& element : m_elements)
    if (const std::string* key = element.repeatedKey()) return key;
  return nullptr;
}

// A key already present keeps its position in the order; a new one goes to the end.
void PlistValue::set(const std::string& key, PlistValue value) {
  if (m_type != Type::Dict) return;
  for (auto& [k, v] : m_entries)
    if (k == key) {
      v = std::move(value);
      return;
    }
  m_entries.emplace_back(key, std::move(value));
}

// Appends without looking for the key, unlike set. convert relies on this: repeated keys of a file
// stay in the tree, where repeatedKey can find them.
void PlistValue::add(const std::string& key, PlistValue value) {
  if (m_type == Type::Dict) m_entries.emplace_back(key, std::move(value));
}

void PlistValue::push(PlistValue value) {
  if (m_type == Type::Array) m_elements.push_back(std::move(value));
}

// Reads text such as "{10, -2.5}". `out` is written only once the closing brace has been seen, so
// a failure leaves it untouched. Whatever follows that brace is ignored.
bool parsePointText(const std::string& text, Point& out) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  if (*s != '{') return false;
  ++s;
  char* end = nullptr;
  errno = 0;
  // strtod skips blanks before the number itself; the loops here handle those after it. An unmoved
  // `end` means no number was found, which also rejects a nested "{{0,0},{1,1}}".
  const double x = std::strtod(s, &end);
  if (end == s) return false;
  s = end;
  while (*s == ' ') ++s;
  if (*s != ',') return false;
  ++s;
  const double y = std::strtod(s, &end);
  if (end == s) return false;
  s = end;
  while (*s == ' ') ++s;
  if (*s != '}') return false;
  out = Point(static_cast<float>(x), static_cast<float>(y));
  return true;
}

namespace {

constexpr int kMaxDepth = 200;

// "-?(0|[1-9][0-9]*)", "-0" apart.
bool isPlainIntegerText(const char* t) {
  if (*t == '-') ++t;
  if (*t < '0' || *t > '9') return false;
  if (*t == '0') return t[1] == 0 && t[-1] != '-';
  while (*t >= '0' && *t <= '9') ++t;
  // Anything after the digits, even a blank, makes the text not plain.
  return *t == 0;
}

bool convert(const pugi::xml_node& node, PlistValue& out, int depth, std::string& error) {
  // Bounds the recursion, so that a deeply nested file ends in an error instead of exhausting the
  // stack. The root has depth 0.
  if (depth > kMaxDepth) {
    error = "nesting too deep";
    return false;
  }
  const char* name = node.name();
  if (!std::strcmp(name, "dict")) {
    out = PlistValue::makeDict();
    pugi::xml_node child = node.first_child();
    while (child) {
      // Stray text between the elements is skipped, here and around the value below.
      if (child.type() != pugi::node_element) {
        child = child.next_sibling();
        continue;
      }
      if (std::strcmp(child.name(), "key") != 0) {
        error = std::string("expected <key> in <dict>, found <") + child.name() + ">";
        return false;
      }
      const std::string key = child.child_value();
      pugi::xml_node value = child.next_sibling();
      while (value && value.type() != pugi::node_element) value = value.next_sibling();
      if (!value) {
        error = "key without a value: " + key;
        return false;
      }
      PlistValue v;
      if (!convert(value, v, depth + 1, error)) return false;
      out.add(key, std::move(v));
      // Continues behind the value, so each round consumes one key and its value.
      child = value.next_sibling();
    }
    return true;
  }
  if (!std::strcmp(name, "array")) {
    out = PlistValue::makeArray();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      PlistValue v;
      if (!convert(child, v, depth + 1, error)) return false;
      out.push(std::move(v));
    }
    return true;
  }
  // Dates and data stay as their raw text, with nothing decoded, and are written back as strings.
  if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data")) {
    out = PlistValue::makeString(node.child_value());
    return true;
  }
  if (!std::strcmp(name, "integer")) {
    const char* text = node.child_value();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; a stale ERANGE would reject
    // a good number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) {
      error = std::string("bad integer: ") + text;
      return false;
    }
    // "007", "+7" and "12abc" are all accepted, as 7, 7 and 12, but none is marked plain.
    out = PlistValue::makeInteger(v, isPlainIntegerText(text));
    return true;
  }
  if (!std::strcmp(name, "real")) {
    const char* text = node.child_value();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) {
      error = std::string("bad real: ") + text;
      return false;
    }
    out = PlistValue::makeReal(v);
    return true;
  }
  if (!std::strcmp(name, "true")) {
    out = PlistValue::makeBool(true);
    return true;
  }
  if (!std::strcmp(name, "false")) {
    out = PlistValue::makeBool(false);
    return true;
  }
  error = std::string("unknown element <") + name + ">";
  return false;
}

}  // namespace

PlistValue parsePlist(const char* data, size_t size) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    logDebug("property list: malformed XML (%s)", parsed.description());
    return PlistValue();
  }
  pugi::xml_node root = doc.document_element();
  // The plist wrapper is optional: without it the document element itself is the value.
  if (root && !std::strcmp(root.name(), "plist")) {
    root = root.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
  }
  if (!root) {
    logDebug("property list: no content");
    return PlistValue();
  }
  PlistValue value;
  std::string error;
  // On failure `value` may hold a half-built tree, so it is dropped and a fresh value returned.
  if (!convert(root, value, 0, error)) {
    logDebug("property list: malformed (%s)", error.c_str());
    return PlistValue();
  }
  return value;
}

namespace {
// `path` as it is: resolved in the asset folder by the caller, once (a relative asset folder
// joined twice names a file that is not there).
PlistValue readPlistAt(const std::string& path) {
  std::vector<char> bytes;
  if (!Files::readFile(path, bytes)) {
    logDebug("property list: cannot read %s", path.c_str());
    return PlistValue();
  }
  return parsePlist(bytes.data(), bytes.size());
}
}  // namespace

PlistValue readPlistFile(const std::string& file) { return readPlistAt(Files::fullPath(file)); }

// Map entries do not move, so the reference stays valid while other files are added. A later call
// that finds this file changed replaces the tree behind it, and pointers into the old tree then
// dangle.
const PlistValue& readAssetPlist(const std::string& file) {
  struct Parsed {
    // No present file has size -1, so a new entry is read on its first use.
    long long size = -1, mtimeNs = -1;
    PlistValue value;
  };
  static std::map<std::string, Parsed> parsed;
  const std::string path = Files::fullPath(file);
  struct stat st {};
  const bool present = ::stat(path.c_str(), &st) == 0;
  const long long size = present ? static_cast<long long>(st.st_size) : -1;
  const long long mtime = present ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec : -1;
  Parsed& p = parsed[path];
  // A path stat cannot find is read again on every call; its -1 values would otherwise match a new
  // entry and hide a file that appears later.
  if (p.size != size || p.mtimeNs != mtime || !present) {
    p.value = readPlistAt(path);
    p.size = size;
    p.mtimeNs = mtime;
  }
  return p.value;
}

}  // namespace engine

namespace engine {

namespace {

// The caller has already placed the opening tag's position on the line; `depth` indents only the
// children and the closing tag. Each branch ends its own line.
void writeValue(std::string& out, const PlistValue& v, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  char buf[64];
  switch (v.type()) {
    case PlistValue::Type::Dict:
      out += "<dict>\n";
      for (const auto& [key, value] : v.entries()) {
        out += indent + "  <key>";
        appendXmlEscaped(out, key);
        out += "</key>";
        writeValue(out, value, depth + 1);
      }
      out += indent + "</dict>\n";
      return;
    case PlistValue::Type::Array:
      out += "<array>\n";
      for (const PlistValue& value : v.elements()) {
        out += indent + "  ";
        writeValue(out, value, depth + 1);
      }
      out += indent + "</array>\n";
      return;
    case PlistValue::Type::String:
      out += "<string>";
      appendXmlEscaped(out, v.asString());
      out += "</string>\n";
      return;
    case PlistValue::Type::Integer:
      out += "<integer>" + v.asString() + "</integer>\n";
      return;
    case PlistValue::Type::Real:
      // Seventeen significant digits bring the same double back when read. The longest result,
      // about 38 characters, fits the buffer.
      std::snprintf(buf, sizeof buf, "<real>%.17g</real>\n", v.asDouble());
      out += buf;
      return;
    case PlistValue::Type::Bool:
      out += v.asBool() ? "<true/>\n" : "<false/>\n";
      return;
    case PlistValue::Type::Null:
      // convert demands a value after each key, so a null still needs an element. It reads back as
      // an empty string, not as null.
      out += "<string></string>\n";
      return;
  }
}
}  // namespace

// Works in a single pass, so the ampersands it writes are not escaped again. Quotes stay as they
// are: the result suits element text, not attribute values.
void appendXmlEscaped(std::string& out, const std::string& s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default: {
        // A reader turns a raw CR (or CRLF) into LF, and other control characters are not XML
        // text: all but tab and LF are written as character references, which read back as they are.
        const unsigned char u = static_cast<unsigned char>(c);
        // Compared unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and
        // be taken for control characters.
        if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7f) {
          out += "&#" + std::to_string(u) + ";";
        } else {
          out += c;
        }
      }
    }
  }
}

std::string writePlist(const PlistValue& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  writeValue(out, root, 0);
  out += "</plist>\n";
  return out;
}

}  // namespace engine
