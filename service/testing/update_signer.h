// A minisign key pair made in the test, and packages signed with it.
#pragma once

#include <sodium.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/base64.h"

namespace nubrel::service::testing {

class UpdateSigner {
 public:
  UpdateSigner() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // Base64 of the public key file, as the build configuration holds it.
  std::string public_key() const {
    std::vector<std::uint8_t> raw = {'E', 'd'};
    raw.insert(raw.end(), key_id_.begin(), key_id_.end());
    raw.insert(raw.end(), public_key_.begin(), public_key_.end());
    return encode_text("untrusted comment: minisign public key " + key_id_hex() + "\n" +
                       encode_base64(raw) + "\n");
  }

  // Base64 of a prehashed minisign signature file for `bytes`.
  std::string sign(const std::vector<std::uint8_t>& bytes, bool prehashed = true) const {
    std::vector<std::uint8_t> message = bytes;
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, 0);
      crypto_generichash(message.data(), message.size(), bytes.data(), bytes.size(), nullptr, 0);
    }
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_key_.data());
    std::vector<std::uint8_t> raw = {'E', prehashed ? std::uint8_t{'D'} : std::uint8_t{'d'}};
    raw.insert(raw.end(), key_id_.begin(), key_id_.end());
    raw.insert(raw.end(), signature.begin(), signature.end());
    const std::string comment = "timestamp:1765843200\tfile:nubrel.zip";
    std::vector<std::uint8_t> trusted(signature.begin(), signature.end());
    trusted.insert(trusted.end(), comment.begin(), comment.end());
    std::array<std::uint8_t, 64> global{};
    crypto_sign_detached(global.data(), nullptr, trusted.data(), trusted.size(), secret_key_.data());
    return encode_text("untrusted comment: signature from minisign secret key\n" + encode_base64(raw) +
                       "\ntrusted comment: " + comment + "\n" + encode_base64(global) + "\n");
  }

 private:
  std::string key_id_hex() const {
    std::string hex;
    for (auto it = key_id_.rbegin(); it != key_id_.rend(); ++it) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      hex += kDigits[*it >> 4];
      hex += kDigits[*it & 15];
    }
    return hex;
  }

  static std::string encode_text(const std::string& text) {
    return encode_base64(std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<std::uint8_t, 8> key_id_{};
};

// A ZIP archive in `folder` holding `entry` with `content`; returns its bytes.
inline std::vector<std::uint8_t> make_zip(const std::filesystem::path& folder, const std::string& entry,
                                          const std::string& content) {
  const auto path = folder / "package.zip";
  int failure = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE);
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nubrel::service::testing
