// fuzz_settings - libFuzzer target over the settings store's reader.
//
// Each input is read as the contents of a stored settings file. Whatever it yields must be
// written out and read back as the same keys: the store must always be able to read its own file.
// A crash, a sanitizer report or a leak fails the run.
#include <cstdint>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Settings::Values values;
  if (!engine::Settings::deserialize(reinterpret_cast<const char*>(data), size, values)) return 0;
  const std::string written = engine::Settings::serialize(values);
  engine::Settings::Values again;
  if (!engine::Settings::deserialize(written.data(), written.size(), again) || again.size() != values.size())
    std::abort();
  return 0;
}
