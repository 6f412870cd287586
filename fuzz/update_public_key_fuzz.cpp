#include <string>
#include <vector>

#include "fuzz/minisign_input.h"
#include "service/update_signature.h"

namespace {

// The key file as minisign writes it.
std::string key_file(const nubrel::service::UpdatePublicKey& key) {
  std::vector<std::uint8_t> raw = {'E', 'd'};
  raw.insert(raw.end(), key.key_id.begin(), key.key_id.end());
  raw.insert(raw.end(), key.key.begin(), key.key.end());
  return "untrusted comment: minisign public key\n" + nubrel::encode_base64(raw) + "\n";
}

void check(std::string_view configured) {
  auto key = nubrel::service::parse_update_public_key(configured);
  if (!key.ok()) {
    NUBREL_FUZZ_CHECK(key.error() == nubrel::errc::invalid_public_key);
    return;
  }
  auto again = nubrel::service::parse_update_public_key(nubrel::fuzz::base64_of(key_file(*key)));
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(again->key_id == key->key_id && again->key == key->key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nubrel::fuzz::check_encoded_and_plain(data, size, check);
  return 0;
}
