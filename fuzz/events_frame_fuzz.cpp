#include "base/json.h"
#include "fuzz/fuzz_check.h"
#include "service/event_kind.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  const auto refreshes = nubrel::service::refreshes_for_frame(text);
  auto frame = nubrel::parse_json_text(text);
  if (!frame.ok() || !frame->is_object()) {
    NUBREL_FUZZ_CHECK(refreshes == nubrel::service::EventRefreshes{});
    return 0;
  }
  // The frame asks for the same, however the service spaces or orders its members.
  NUBREL_FUZZ_CHECK(nubrel::service::refreshes_for_frame(frame->dump(2)) == refreshes);
  return 0;
}
