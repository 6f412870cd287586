#include <algorithm>
#include <utility>
#include <vector>

#include "base/json.h"
#include "fuzz/fuzz_check.h"

namespace {

// Counted without recursion: a value too deep for the limit is too deep for the stack.
int nesting_of(const nubrel::Json& value) {
  int deepest = 0;
  std::vector<std::pair<const nubrel::Json*, int>> open{{&value, 0}};
  while (!open.empty()) {
    auto [json, depth] = open.back();
    open.pop_back();
    if (!json->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& member : *json) open.emplace_back(&member, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  auto parsed = nubrel::parse_json_text(text);
  if (!parsed.ok()) return 0;
  // NUL is never valid JSON, inside a string or out: accepting it means the parser stopped early.
  NUBREL_FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  NUBREL_FUZZ_CHECK(nesting_of(*parsed) <= nubrel::kMaxJsonNesting);
  const nubrel::Json copy = *parsed;
  for (int indent : {-1, 2}) {
    auto again = nubrel::parse_json_text(copy.dump(indent));
    NUBREL_FUZZ_CHECK(again.ok());
    NUBREL_FUZZ_CHECK(*again == *parsed);
  }
  return 0;
}
