#include "radio/media/transfer_receive.h"

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/error_codes.h"
#include "base/runtime.h"
#include "platform/files/atomic_file.h"
#include "platform/files/open_file.h"
#include "radio/library_store.h"
#include "radio/media/transfer_file_type.h"
#include "radio/media_files.h"
#include "radio/media_import.h"
#include "base/base64.h"

namespace nubrel::radio::media {

namespace {

namespace fs = std::filesystem;
using platform::files::FileHandle;
using platform::files::remove_file_quietly;

constexpr char kDefaultFilename[] = "shared-audio.bin";
constexpr char kDefaultTitle[] = "Shared audio";
constexpr char kSourceType[] = "SHARED";
// Empty pieces in a row without the end: a service that never ends must not keep us asking.
constexpr int kEmptyPieceLimit = 3;
// Longer Base64 text cannot decode to one piece.
constexpr std::size_t kMaxPieceText = (kTransferChunkMax + 2) / 3 * 4;

// The download in progress, removed unless the receive moves it on.
class PartFile {
 public:
  static Result<PartFile> create(fs::path path) {
    // Not through a link that someone left under this name.
    FileHandle fd =
        platform::files::create_or_empty_file(path, platform::files::FileAccess::everyone_reads);
    if (!fd) return error(errc::radio_transfer_unavailable);
    return PartFile(std::move(path), std::move(fd));
  }

  PartFile(PartFile&& other) noexcept
      : path_(std::exchange(other.path_, fs::path())), fd_(std::move(other.fd_)) {}
  PartFile& operator=(PartFile&&) = delete;
  ~PartFile() {
    fd_.reset();
    if (!path_.empty()) remove_file_quietly(path_);
  }

  const fs::path& path() const { return path_; }

  Status append(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!fd_.write_all(text)) {
      return error(errc::radio_transfer_unavailable);
    }
    return {};
  }

  Status close() {
    if (!fd_.close()) return error(errc::radio_transfer_unavailable);
    return {};
  }

  // Replaces whatever an earlier receive left under the finished name.
  Status move_to(const fs::path& finished) {
    std::error_code failed;
    fs::remove(finished, failed);
    if (failed) return error(errc::radio_transfer_unavailable);
    fs::rename(path_, finished, failed);
    if (failed) return error(errc::radio_transfer_unavailable);
    path_.clear();
    return {};
  }

 private:
  PartFile(fs::path path, FileHandle fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  fs::path path_;
  FileHandle fd_;
};

struct Download {
  std::string expected_sha256;
  std::string filename = kDefaultFilename;
  std::uint64_t offset = 0;
  std::uint64_t total = 0;
};

struct Piece {
  std::vector<std::uint8_t> data;
  bool eof = false;
};

bool reply_flag(const Json& reply, std::string_view key) {
  if (!reply.is_object()) return false;
  auto member = reply.find(key);
  return member != reply.end() && member->is_boolean() && member->get<bool>();
}

// Takes one read reply into the download; the piece must continue the file exactly.
Result<Piece> take_piece(const Json& reply, Download& download) {
  if (download.expected_sha256.empty()) {
    if (const std::string* digest = reply_text(reply, "sha256")) download.expected_sha256 = *digest;
  }
  if (const std::string* filename = reply_text(reply, "filename")) download.filename = *filename;
  Piece piece;
  if (const std::string* text = reply_text(reply, "data")) {
    if (text->size() > kMaxPieceText) return error(errc::invalid_response);
    auto decoded = decode_base64(*text);
    if (!decoded || decoded->size() > kTransferChunkMax) return error(errc::invalid_response);
    piece.data = std::move(*decoded);
  }
  auto next = reply_integer(reply, "next_offset");
  if (!next || *next < 0 || static_cast<std::uint64_t>(*next) != download.offset + piece.data.size()) {
    return error(errc::invalid_response);
  }
  auto size = reply_integer(reply, "size_bytes");
  download.total = size && *size >= 0 ? static_cast<std::uint64_t>(*size) : 0;
  if (size && *size >= 0 && *next > *size) return error(errc::invalid_response);
  if (static_cast<std::uint64_t>(*next) > kMaxImportSize) return error(errc::radio_file_too_large);
  download.offset = static_cast<std::uint64_t>(*next);
  piece.eof = reply_flag(reply, "eof");
  return piece;
}

// Checked against the announced digest and typed, then under its finished name.
Result<fs::path> settle(PartFile& part, const std::string& expected_sha256, const std::string& filename,
                        const std::string& id_text) {
  NUBREL_TRY(auto digest, file_sha256_hex(part.path()));
  if (digest.sha256 != expected_sha256) return error(errc::radio_transfer_hash_mismatch);
  NUBREL_TRY(auto extension, check_transfer_file(part.path(), filename));
  auto finished = part.path().parent_path() / ("transfer-" + id_text + "." + extension);
  NUBREL_TRY_STATUS(part.move_to(finished));
  return finished;
}

// The library keeps its own copy, so the finished file goes whatever the outcome.
Result<RadioMedia> import_received(const RadioApp& app, const fs::path& finished, const std::string& filename) {
  RadioImportDetails details;
  details.title = transfer_title(filename);
  details.original_filename = filename;
  auto media = import_radio_file(app, finished, kSourceType, details);
  remove_file_quietly(finished);
  return media;
}

}  // namespace

std::string transfer_title(std::string_view filename) {
  auto slash = filename.find_last_of("/\\");
  auto segment = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
  if (segment.empty() || segment == "." || segment == "..") return kDefaultTitle;
  auto dot = segment.rfind('.');
  if (dot != std::string_view::npos && dot != 0) segment = segment.substr(0, dot);
  return std::string(segment);
}

Task<Result<std::vector<RadioTransfer>>> radio_incoming_transfers(
    std::shared_ptr<const TransferContext> context) {
  auto organization = context->organization();
  if (!organization) co_return error(errc::organization_required);
  std::string path = kIncomingTransfersPath + uuid_text(*organization);
  NUBREL_CO_TRY(auto reply, co_await context->api_request("GET", std::move(path), std::nullopt));
  co_return read_incoming_transfers(reply);
}

Task<Result<RadioMedia>> radio_transfer_receive(std::shared_ptr<const TransferContext> context,
                                                Uuid transfer_id) {
  auto organization = context->organization();
  if (!organization) co_return error(errc::organization_required);
  auto held = co_await context->receiving->lock(transfer_id);
  const std::string id_text = uuid_text(transfer_id);
  auto create = [app = context->app, name = "transfer-" + id_text + ".part"]() -> Result<PartFile> {
    NUBREL_TRY(auto radio, radio_storage_dir(app));
    return PartFile::create(radio / kDownloadsFolder / name);
  };
  NUBREL_CO_TRY(auto part, co_await run_blocking(context->blocking, std::move(create)));

  Download download;
  TransferProgress progress{id_text, download.filename, "download", "transferring", 0, 0};
  int empty_pieces = 0;
  for (;;) {
    Json read = {{"organization_id", uuid_text(*organization)},
                 {"transfer_id", id_text},
                 {"offset", download.offset},
                 {"limit", kTransferChunkMax}};
    NUBREL_CO_TRY(auto reply, co_await context->api_request("POST", kReadTransferPath, std::move(read)));
    NUBREL_CO_TRY(auto piece, take_piece(reply, download));
    if (!piece.data.empty()) {
      auto append = [file = &part, bytes = std::span<const std::uint8_t>(piece.data)] {
        return file->append(bytes);
      };
      NUBREL_CO_TRY_STATUS(co_await run_blocking(context->blocking, std::move(append)));
      empty_pieces = 0;
    } else if (!piece.eof && ++empty_pieces == kEmptyPieceLimit) {
      co_return error(errc::invalid_response);
    }
    progress.filename = download.filename;
    progress.bytes = download.offset;
    progress.total = download.total;
    emit_transfer_progress(*context->events, progress);
    if (piece.eof) break;
  }

  auto close = [file = &part] { return file->close(); };
  NUBREL_CO_TRY_STATUS(co_await run_blocking(context->blocking, std::move(close)));
  progress.phase = "verifying";
  progress.bytes = progress.total = download.offset;
  emit_transfer_progress(*context->events, progress);
  auto settled = [file = &part, &download, &id_text] {
    return settle(*file, download.expected_sha256, download.filename, id_text);
  };
  NUBREL_CO_TRY(auto finished, co_await run_blocking(context->blocking, std::move(settled)));
  progress.phase = "importing";
  emit_transfer_progress(*context->events, progress);
  auto import = [app = context->app, finished, filename = download.filename] {
    return import_received(app, finished, filename);
  };
  NUBREL_CO_TRY(auto media, co_await run_blocking(context->blocking, std::move(import)));

  Json acknowledgement = {{"organization_id", uuid_text(*organization)}, {"transfer_id", id_text}};
  auto acknowledged = co_await context->api_request("POST", kAcknowledgeTransferPath, std::move(acknowledgement));
  if (!acknowledged.ok()) co_return acknowledged.error();
  progress.phase = "complete";
  emit_transfer_progress(*context->events, progress);
  co_return media;
}

}  // namespace nubrel::radio::media
