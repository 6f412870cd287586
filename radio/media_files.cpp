#include "radio/media_files.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "base/unicode_text.h"
#include "base/error_codes.h"
#include "platform/files/regular_file.h"

namespace nubrel::radio {

namespace {

constexpr std::size_t kBlockSize = 65536;

// The last component of a path as text: "." components and trailing slashes do not count,
// and a path ending in ".." has none.
std::optional<std::string_view> last_component(std::string_view path) {
  std::optional<std::string_view> last;
  for (std::size_t begin = 0; begin < path.size();) {
    std::size_t end = std::min(path.find('/', begin), path.size());
    auto component = path.substr(begin, end - begin);
    if (!component.empty() && component != ".") last = component;
    begin = end + 1;
  }
  if (last == "..") return std::nullopt;
  return last;
}

// A path as last_component reads it: the system's bytes, with '/' between components. A Windows
// name with an unpaired surrogate has no UTF-8 and so no component.
std::string component_text(const std::filesystem::path& path) {
  try {
    const auto text = path.generic_u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return {};
  }
}

// Where the extension's dot stands in a file name: the last dot, unless it is the first
// character.
std::optional<std::size_t> extension_dot(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return dot;
}

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_dropped_from_names(char32_t c) {
  return is_control_or_bidi_override(c) || c == U'"' || c == U'*' || c == U'/' || c == U':' || c == U'<' ||
         c == U'>' || c == U'?' || c == U'\\' || c == U'|';
}

std::string hex_text(const unsigned char* bytes, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

std::optional<FileDigest> digest(const platform::files::FileHandle& from,
                                 const platform::files::FileHandle* copy_to) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  auto buffer = std::make_unique<char[]>(kBlockSize);
  std::uint64_t size = 0;
  for (;;) {
    long count = from.read_at(buffer.get(), kBlockSize, size);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    auto block = static_cast<std::size_t>(count);
    if (EVP_DigestUpdate(context.get(), buffer.get(), block) != 1) return std::nullopt;
    if (copy_to && !copy_to->write_all(std::string_view(buffer.get(), block))) return std::nullopt;
    size += block;
  }
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), value, &length) != 1) return std::nullopt;
  return FileDigest{hex_text(value, length), size};
}

}  // namespace

std::string bytes_sha256_hex(std::string_view bytes) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), value, &length, EVP_sha256(), nullptr);
  return hex_text(value, length);
}

std::optional<FileDigest> digest_of_file(const platform::files::FileHandle& file) {
  return digest(file, nullptr);
}

std::optional<FileDigest> copy_with_digest(const platform::files::FileHandle& from,
                                           const platform::files::FileHandle& to) {
  return digest(from, &to);
}

Result<FileDigest> file_sha256_hex(const std::filesystem::path& path) {
  auto file = platform::files::open_regular_file(path);
  if (!file) return error(errc::radio_file_unavailable);
  auto digest = digest_of_file(file->file);
  if (!digest) return error(errc::radio_file_unavailable);
  return std::move(*digest);
}

std::string media_file_extension(const std::filesystem::path& path) {
  const auto text = component_text(path);
  auto name = last_component(text);
  auto dot = name ? extension_dot(*name) : std::nullopt;
  if (!dot || !is_valid_utf8(name->substr(*dot + 1))) return "audio";
  std::string extension;
  for (char c : name->substr(*dot + 1)) {
    if (extension.size() == kMaxExtensionLength) break;
    if (is_ascii_alphanumeric(c)) {
      extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  return extension;
}

Result<std::string> check_radio_file_format(const std::filesystem::path& path) {
  auto extension = media_file_extension(path);
  if (std::find(kAllowedExtensions.begin(), kAllowedExtensions.end(), extension) ==
      kAllowedExtensions.end()) {
    return error(errc::radio_unsupported_format);
  }
  return extension;
}

std::optional<std::string> clean_file_name(std::string_view text) {
  auto scalars = decode_utf8(text);
  if (!scalars) return std::nullopt;
  std::replace(scalars->begin(), scalars->end(), U'\\', U'/');
  auto after_slash = scalars->rfind(U'/');
  std::u32string_view name(*scalars);
  if (after_slash != std::u32string::npos) name.remove_prefix(after_slash + 1);
  std::u32string cleaned;
  for (char32_t c : trim_unicode_white_space(name)) {
    if (!is_dropped_from_names(c)) cleaned += c;
  }
  if (cleaned.size() > kMaxFileNameLength) cleaned.resize(kMaxFileNameLength);
  auto first = cleaned.find_first_not_of(U" .");
  if (first == std::u32string::npos) return std::nullopt;
  return encode_utf8(
      std::u32string_view(cleaned).substr(first, cleaned.find_last_not_of(U" .") - first + 1));
}

std::string compose_media_filename(std::string_view title, std::string_view extension) {
  auto name = decode_utf8(clean_file_name(title).value_or("audio")).value_or(U"audio");
  auto extension_scalars = decode_utf8(extension).value_or(std::u32string());
  auto room = kMaxFileNameLength - 1;
  name.resize(
      std::min(name.size(), room > extension_scalars.size() ? room - extension_scalars.size() : 0));
  std::u32string composed = name + U"." + extension_scalars;
  if (composed.size() > kMaxFileNameLength) composed.resize(kMaxFileNameLength);
  return encode_utf8(composed);
}

std::optional<std::size_t> find_media_by_sha256(const std::vector<RadioMedia>& media,
                                                std::string_view sha256) {
  for (std::size_t i = 0; i < media.size(); ++i) {
    if (media[i].sha256 == sha256) return i;
  }
  return std::nullopt;
}

std::string title_from_file_stem(const std::filesystem::path& path) {
  const auto text = component_text(path);
  auto name = last_component(text);
  if (!name) return "Audio";
  auto stem = name->substr(0, extension_dot(*name).value_or(name->size()));
  if (!is_valid_utf8(stem)) return "Audio";
  return std::string(stem);
}

}  // namespace nubrel::radio
