#include "app/window_geometry.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto geometry = nubrel::app::parse_window_geometry(nubrel::fuzz::text_of(data, size));
  if (!geometry.ok()) return 0;
  auto again = nubrel::app::parse_window_geometry(nubrel::app::window_geometry_text(*geometry));
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(*again == *geometry);
  return 0;
}
