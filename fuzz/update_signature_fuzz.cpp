#include <sodium.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "fuzz/minisign_input.h"
#include "service/update_signature.h"

namespace {

// The key the committed seeds were signed with: seed bytes 0..31, id bytes 1..8; the seeds sign
// the package plain and prehashed, under one trusted comment.
struct SigningKey {
  nubrel::service::UpdatePublicKey key;
  std::array<std::string, 2> global_signature_lines;  // plain, prehashed
};

constexpr std::string_view kPackage = "nubrel update package\n";

std::string global_signature_line(std::span<const std::uint8_t> message, const std::uint8_t* secret) {
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret);
  const std::string_view comment = "timestamp:1765843200\tfile:nubrel.zip";
  std::vector<std::uint8_t> trusted(signature.begin(), signature.end());
  trusted.insert(trusted.end(), comment.begin(), comment.end());
  std::array<std::uint8_t, crypto_sign_BYTES> global{};
  crypto_sign_detached(global.data(), nullptr, trusted.data(), trusted.size(), secret);
  return nubrel::encode_base64(global);
}

const SigningKey& signing_key() {
  static const SigningKey made = [] {
    NUBREL_FUZZ_CHECK(sodium_init() >= 0);
    std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i);
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
    SigningKey key;
    crypto_sign_seed_keypair(key.key.key.data(), secret.data(), seed.data());
    for (std::size_t i = 0; i < key.key.key_id.size(); ++i) key.key.key_id[i] = static_cast<std::uint8_t>(i + 1);

    const auto package = std::span(reinterpret_cast<const std::uint8_t*>(kPackage.data()), kPackage.size());
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), package.data(), package.size(), nullptr, 0);
    key.global_signature_lines = {global_signature_line(package, secret.data()),
                                  global_signature_line(digest, secret.data())};
    return key;
  }();
  return made;
}

void check(std::string_view configured) {
  const auto& key = signing_key();
  const auto package = std::span(reinterpret_cast<const std::uint8_t*>(kPackage.data()), kPackage.size());
  auto verified = nubrel::service::verify_update_signature(key.key, package, configured);
  if (!verified.ok()) {
    NUBREL_FUZZ_CHECK(verified.error() == nubrel::errc::invalid_signature);
    return;
  }
  // Only the key's holder can make the signature over the trusted comment: an accepted text
  // carries the one the seeds were made with.
  auto text = nubrel::decode_base64(configured);
  NUBREL_FUZZ_CHECK(text.has_value());
  const std::string file(text->begin(), text->end());
  NUBREL_FUZZ_CHECK(file.find(key.global_signature_lines[0]) != std::string::npos ||
                    file.find(key.global_signature_lines[1]) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nubrel::fuzz::check_encoded_and_plain(data, size, check);
  return 0;
}
