#include "radio/media/transfer_file_type.h"

#include "base/error_codes.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "platform/files/regular_file.h"

namespace nubrel::radio::media {

namespace {

constexpr std::size_t kHeadSize = 16;

bool starts_with_bytes(std::string_view bytes, std::size_t at, std::string_view expected) {
  return bytes.size() >= at + expected.size() && bytes.substr(at, expected.size()) == expected;
}

}  // namespace

std::optional<std::string> audio_kind_of_head(std::string_view head) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  if (starts_with_bytes(head, 0, "ID3")) return "mp3";
  if (head.size() >= 2 && byte(0) == 0xFF) {
    if (byte(1) == 0xF1 || byte(1) == 0xF9) return "aac";
    if (byte(1) >= 0xE0) return "mp3";
  }
  if (head.size() < 4) return std::nullopt;
  if (starts_with_bytes(head, 0, "fLaC")) return "flac";
  if (starts_with_bytes(head, 0, "OggS")) return "ogg";
  if (head.size() >= 12 && starts_with_bytes(head, 0, "RIFF") && starts_with_bytes(head, 8, "WAVE")) {
    return "wav";
  }
  if (starts_with_bytes(head, 0, "\x1A\x45\xDF\xA3")) return "webm";
  if (head.size() >= 12 && starts_with_bytes(head, 4, "ftyp")) return "m4a";
  return std::nullopt;
}

Result<std::string> check_transfer_file(const std::filesystem::path& file, std::string_view filename) {
  if (auto named = check_radio_file_format(std::filesystem::path(filename)); named.ok()) return named;
  auto opened = platform::files::open_regular_file(file);
  if (!opened) return error(errc::radio_transfer_unavailable);
  char head[kHeadSize];
  long count = opened->file.read_at(head, sizeof head, 0);
  if (count < 0) return error(errc::radio_transfer_unavailable);
  auto kind = audio_kind_of_head(std::string_view(head, static_cast<std::size_t>(count)));
  if (!kind) return error(errc::radio_unsupported_format);
  return std::move(*kind);
}

}  // namespace nubrel::radio::media
