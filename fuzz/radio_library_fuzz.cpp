// The library file as found on disk: a library it reads to is what the next save writes, so that
// text must read back to the same library.
#include <cmath>

#include "fuzz/fuzz_check.h"
#include "radio/records.h"

namespace {

bool finite_gains(const nubrel::radio::RadioLibrary& library) {
  for (const auto& media : library.media) {
    if (!std::isfinite(media.gain_db)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto library = nubrel::radio::parse_radio_library_json(nubrel::fuzz::text_of(data, size));
  if (!library.ok() || !finite_gains(*library)) return 0;
  auto again = nubrel::radio::parse_radio_library_json(nubrel::radio::radio_library_to_pretty_json(*library));
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(*again == *library);
  return 0;
}
