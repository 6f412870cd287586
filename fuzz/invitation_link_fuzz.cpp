#include <string>

#include "fuzz/fuzz_check.h"
#include "service/invitation_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto code = nubrel::service::parse_invitation_link(nubrel::fuzz::text_of(data, size));
  if (!code.ok()) {
    NUBREL_FUZZ_CHECK(code.error() == nubrel::errc::invalid_invitation);
    return 0;
  }
  // The code goes into a request path as it is: nothing but the code's own characters.
  NUBREL_FUZZ_CHECK(nubrel::service::is_open_space_code(*code));
  auto again = nubrel::service::parse_invitation_link("https://nubrel.invalid/open-nubrel/" + *code);
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(*again == *code);
  return 0;
}
