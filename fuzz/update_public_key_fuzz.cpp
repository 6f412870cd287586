#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "service/base64.h"
#include "service/update_signature.h"

namespace {

std::string encoded(std::string_view text) {
  return nubrel::encode_base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The key file as minisign writes it.
std::string key_file(const nubrel::UpdatePublicKey& key) {
  std::vector<std::uint8_t> raw = {'E', 'd'};
  raw.insert(raw.end(), key.key_id.begin(), key.key_id.end());
  raw.insert(raw.end(), key.key.begin(), key.key.end());
  return "untrusted comment: minisign public key\n" + nubrel::encode_base64(raw) + "\n";
}

void check(std::string_view configured) {
  auto key = nubrel::parse_update_public_key(configured);
  if (!key.ok()) {
    NUBREL_FUZZ_CHECK(key.error() == "invalid_public_key");
    return;
  }
  auto again = nubrel::parse_update_public_key(encoded(key_file(*key)));
  NUBREL_FUZZ_CHECK(again.ok());
  NUBREL_FUZZ_CHECK(again->key_id == key->key_id && again->key == key->key);
}

}  // namespace

// The input as the configuration holds it (base64 of the file), and as the file's own text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  check(text);
  check(encoded(text));
  return 0;
}
