#include "service/update_signature.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/base64.h"

namespace nubrel::service {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decoded_text(std::string_view encoded) {
  auto bytes = decode_base64(encoded);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<UpdatePublicKey> parse_update_public_key(std::string_view encoded) {
  auto text = decoded_text(encoded);
  if (!text) return error(errc::invalid_public_key);
  auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return error(errc::invalid_public_key);
  auto key_bytes = decode_base64(lines[1]);
  if (!key_bytes || key_bytes->size() != 42 || (*key_bytes)[0] != 'E' || (*key_bytes)[1] != 'd') {
    return error(errc::invalid_public_key);
  }
  UpdatePublicKey key;
  std::copy_n(key_bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(key_bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Status verify_update_signature(const UpdatePublicKey& key, std::span<const std::uint8_t> package,
                               std::string_view encoded_signature) {
  if (!sodium_ready()) return error(errc::invalid_signature);
  auto text = decoded_text(encoded_signature);
  if (!text) return error(errc::invalid_signature);
  auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return error(errc::invalid_signature);
  }
  auto signature = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!signature || signature->size() != 74 || !global || global->size() != 64) {
    return error(errc::invalid_signature);
  }
  const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  const bool plain = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!prehashed && !plain) return error(errc::invalid_signature);
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2)) {
    return error(errc::invalid_signature);
  }
  const std::uint8_t* detached = signature->data() + 10;

  std::vector<std::uint8_t> message;
  if (prehashed) {
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(message.data(), message.size(), package.data(), package.size(), nullptr, 0);
  } else {
    message.assign(package.begin(), package.end());
  }
  if (crypto_sign_verify_detached(detached, message.data(), message.size(), key.key.data()) != 0) {
    return error(errc::invalid_signature);
  }

  std::vector<std::uint8_t> trusted(detached, detached + 64);
  const std::string_view comment = std::string_view(lines[2]).substr(kTrustedPrefix.size());
  trusted.insert(trusted.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), trusted.data(), trusted.size(), key.key.data()) != 0) {
    return error(errc::invalid_signature);
  }
  return {};
}

}  // namespace nubrel::service
