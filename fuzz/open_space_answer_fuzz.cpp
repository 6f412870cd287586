#include "base/json.h"
#include "fuzz/fuzz_check.h"
#include "service/network_records.h"

namespace {

using nubrel::Json;

Json member_or_null(const Json& object, const char* name) {
  return object.is_object() && object.contains(name) ? object[name] : Json(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto answer = nubrel::parse_json_text(nubrel::fuzz::text_of(data, size));
  if (!answer.ok()) return 0;
  const Json networks = nubrel::service::parse_networks(*answer);
  NUBREL_FUZZ_CHECK(networks.is_array());
  const Json listed = member_or_null(*answer, "networks");
  NUBREL_FUZZ_CHECK(networks.size() <= (listed.is_array() ? listed.size() : 0));
  // Each network is one the push-to-talk logic and the page can use: keyed by its own id, joined,
  // and of the space's organisation.
  for (const auto& network : networks) {
    NUBREL_FUZZ_CHECK(network.is_object());
    NUBREL_FUZZ_CHECK(network["binding_key"] == member_or_null(network, "id"));
    NUBREL_FUZZ_CHECK(network["organization_id"] == member_or_null(*answer, "organization_id"));
    NUBREL_FUZZ_CHECK(network["joined"] == true && network["scope"] == "COLLABORATIVE");
  }
  return 0;
}
