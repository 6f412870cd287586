#include <algorithm>
#include <span>

#include "fuzz/fuzz_check.h"
#include "base/base64.h"

// Only the one canonical spelling of some bytes is read, so whatever is read is exactly what
// writing those bytes gives back; and whatever is written reads back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  if (auto bytes = nubrel::decode_base64(text)) {
    NUBREL_FUZZ_CHECK(nubrel::encode_base64(*bytes) == text);
  }
  auto written = nubrel::encode_base64(std::span(data, size));
  auto read = nubrel::decode_base64(written);
  NUBREL_FUZZ_CHECK(read && std::equal(read->begin(), read->end(), data, data + size) && read->size() == size);
  return 0;
}
