#include "base/json.h"
#include "fuzz/fuzz_check.h"
#include "service/organization_grant.h"

namespace {

using nubrel::Json;

const nubrel::Uuid& chosen() {
  static const nubrel::Uuid id = *nubrel::parse_uuid("67e55044-10b1-426f-9247-bb680e5fe0c8");
  return id;
}

bool is_refusal(const nubrel::ErrorCode& code) {
  return code == nubrel::errc::invalid_response || code == nubrel::errc::client_access_required || code == nubrel::errc::subscription_required;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto listed = nubrel::parse_json_text(nubrel::fuzz::text_of(data, size));
  if (!listed.ok()) return 0;
  const auto grant = nubrel::service::read_organization_grant(*listed, chosen());
  if (!grant.ok()) NUBREL_FUZZ_CHECK(is_refusal(grant.error()));
  if (!listed->is_array()) return 0;
  // Another organisation listed after it, granted or not, changes nothing for the chosen one.
  Json longer = *listed;
  longer.push_back({{"id", "00000000-0000-4000-8000-000000000000"}, {"service_available", true},
                    {"client_access", true}, {"name", "other"}});
  const auto again = nubrel::service::read_organization_grant(longer, chosen());
  NUBREL_FUZZ_CHECK(again.ok() == grant.ok());
  if (grant.ok()) {
    NUBREL_FUZZ_CHECK(*again == *grant);
  } else {
    NUBREL_FUZZ_CHECK(again.error() == grant.error());
  }
  return 0;
}
