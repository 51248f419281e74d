// fuzz_table - libFuzzer target over the table file's reader and the table record inside it.
//
// Each input is read as the contents of a stored table file. A file the reader accepts must be
// written out and accepted again; a record it accepts must be written out and read back as the
// same record: the game must always be able to restore what it wrote. A crash, a sanitizer report
// or a leak fails the run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TableFile.h"
#include "TableRecord.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PlistValue root;
  std::string why;
  if (!TableFile::deserialize(reinterpret_cast<const char*>(data), size, root, &why)) {
    if (why.empty()) std::abort();  // a file refused says why
    return 0;
  }
  const std::string file = engine::writePlist(root);
  engine::PlistValue again;
  if (!TableFile::deserialize(file.data(), file.size(), again)) std::abort();
  const engine::PlistValue* entry = root.find("table");
  TableRecord::Contents record;
  if (!entry || !TableRecord::fromPlist(*entry, record, &why)) return 0;
  const std::string written = TableRecord::serialize(record);
  engine::PlistValue reread;
  TableRecord::Contents back;
  if (!TableFile::deserialize(written.data(), written.size(), reread) || !reread.find("table") ||
      !TableRecord::fromPlist(*reread.find("table"), back))
    std::abort();
  if (back.generation != record.generation || back.balance != record.balance || back.table != record.table)
    std::abort();
  return 0;
}
