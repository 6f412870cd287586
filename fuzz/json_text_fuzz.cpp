#include "base/json.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  auto parsed = nubrel::parse_json_text(text);
  if (!parsed.ok()) return 0;
  const nubrel::Json copy = *parsed;
  for (int indent : {-1, 2}) {
    auto again = nubrel::parse_json_text(copy.dump(indent));
    NUBREL_FUZZ_CHECK(again.ok());
    NUBREL_FUZZ_CHECK(*again == *parsed);
  }
  return 0;
}
