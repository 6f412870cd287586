#include "fuzz/fuzz_check.h"
#include "service/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto session = nubrel::service::read_session(nubrel::fuzz::text_of(data, size));
  if (!session.ok()) {
    NUBREL_FUZZ_CHECK(session.error() == nubrel::errc::invalid_session);
    return 0;
  }
  auto again = nubrel::service::read_session(nubrel::service::session_json(*session));
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(*again == *session);
  return 0;
}
