#include "base/json.h"
#include "fuzz/fuzz_check.h"
#include "service/update_offer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto offer = nubrel::service::read_update_offer(nubrel::fuzz::text_of(data, size));
  if (!offer.ok()) {
    NUBREL_FUZZ_CHECK(offer.error() == nubrel::errc::update_unavailable);
    return 0;
  }
  nubrel::Json written = {{"version", offer->version}, {"url", offer->url}, {"signature", offer->signature},
                          {"package", offer->package}};
  if (offer->body) written["body"] = *offer->body;
  auto again = nubrel::service::read_update_offer(written.dump());
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(*again == *offer);
  return 0;
}
