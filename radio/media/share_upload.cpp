#include "radio/media/share_upload.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/error_codes.h"
#include "base/runtime.h"
#include "platform/files/regular_file.h"
#include "radio/library_store.h"
#include "radio/media/transfer_records.h"
#include "radio/media_files.h"
#include "base/base64.h"

namespace nubrel::radio::media {

namespace {

// Answers that hold no more than the most the service has ever acknowledged.
constexpr int kStallLimit = 3;

struct Outgoing {
  RadioMedia media;
  platform::files::RegularFile file;
  std::string filename;
};

Result<Outgoing> open_outgoing(const RadioApp& app, const Uuid& media_id) {
  NUBREL_TRY(auto library, load_radio_library(app));
  auto found = std::find_if(library.media.begin(), library.media.end(),
                            [&](const RadioMedia& media) { return media.id == media_id; });
  if (found == library.media.end()) return error(errc::radio_media_missing);
  NUBREL_TRY(auto path, radio_media_path(app, found->local_path));
  auto file = platform::files::open_regular_file(path);
  if (!file) return error(errc::radio_media_missing);
  auto filename = media_transfer_filename(*found, found->local_path);
  return Outgoing{std::move(*found), std::move(*file), std::move(filename)};
}

struct Created {
  std::string id;
  std::size_t piece_size = kTransferChunkMax;
  std::uint64_t received = 0;
  bool available = false;
};

// A piece size of 0 would read nothing and look like the end of the file.
Result<Created> read_created(const Json& reply, std::uint64_t size) {
  const std::string* id = reply_text(reply, "id");
  if (id == nullptr) return error(errc::invalid_response);
  Created created{*id};
  if (auto piece = reply_integer(reply, "chunk_size"); piece && *piece > 0) {
    created.piece_size = static_cast<std::size_t>(std::min<std::int64_t>(*piece, kTransferChunkMax));
  }
  if (auto received = reply_integer(reply, "received_bytes")) {
    if (*received < 0 || static_cast<std::uint64_t>(*received) > size) return error(errc::invalid_response);
    created.received = static_cast<std::uint64_t>(*received);
  }
  const std::string* state = reply_text(reply, "state");
  created.available = state != nullptr && *state == "AVAILABLE";
  return created;
}

Result<std::uint64_t> read_acknowledged(const Json& reply, std::uint64_t size) {
  auto received = reply_integer(reply, "received_bytes");
  if (!received || *received < 0 || static_cast<std::uint64_t>(*received) > size) {
    return error(errc::invalid_response);
  }
  return static_cast<std::uint64_t>(*received);
}

}  // namespace

std::string media_transfer_filename(const RadioMedia& media, const std::filesystem::path& local_path) {
  if (auto cleaned = clean_file_name(media.original_filename)) return *cleaned;
  return compose_media_filename(media.title, media_file_extension(local_path));
}

Task<Status> radio_share_upload(std::shared_ptr<const TransferContext> context, Uuid media_id,
                                Uuid recipient) {
  auto organization = context->organization();
  if (!organization) co_return error(errc::organization_required);
  auto open = [app = context->app, media_id] { return open_outgoing(app, media_id); };
  NUBREL_CO_TRY(auto outgoing, co_await run_blocking(context->blocking, std::move(open)));
  const std::uint64_t size = outgoing.media.file_size;
  TransferProgress progress{std::nullopt, outgoing.filename, "upload", "preparing", 0, size};
  emit_transfer_progress(*context->events, progress);

  Json create = {{"organization_id", uuid_text(*organization)},
                 {"recipient_user_id", uuid_text(recipient)},
                 {"filename", outgoing.filename},
                 {"size_bytes", size},
                 {"sha256", outgoing.media.sha256}};
  NUBREL_CO_TRY(auto created_reply,
                co_await context->api_request("POST", kCreateTransferPath, std::move(create)));
  NUBREL_CO_TRY(auto created, read_created(created_reply, size));
  progress.transfer_id = created.id;
  if (created.available) {
    progress.phase = "complete";
    progress.bytes = size;
    emit_transfer_progress(*context->events, progress);
    co_return Status{};
  }

  std::uint64_t received = created.received;
  progress.phase = "transferring";
  progress.bytes = received;
  emit_transfer_progress(*context->events, progress);
  // Each piece is read from where the service says it stands, so a service that kept less
  // than it was sent is given the missing bytes again.
  std::vector<std::uint8_t> piece(created.piece_size);
  std::uint64_t most_acknowledged = received;
  int stalls = 0;
  while (received < size) {
    auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - received));
    auto read = [file = &outgoing.file.file, buffer = piece.data(), length, received] {
      return file->read_at(reinterpret_cast<char*>(buffer), length, received);
    };
    long count = co_await run_blocking(context->blocking, std::move(read));
    // None at all: the file is shorter than its record says, and could never complete.
    if (count <= 0) co_return error(errc::radio_transfer_unavailable);
    Json chunk = {{"organization_id", uuid_text(*organization)},
                  {"transfer_id", created.id},
                  {"offset", received},
                  {"data",
                   encode_base64(std::span(piece.data(), static_cast<std::size_t>(count)))}};
    NUBREL_CO_TRY(auto chunk_reply,
                  co_await context->api_request("POST", kTransferChunkPath, std::move(chunk)));
    NUBREL_CO_TRY(received, read_acknowledged(chunk_reply, size));
    if (received > most_acknowledged) {
      most_acknowledged = received;
      stalls = 0;
    } else if (++stalls == kStallLimit) {
      co_return error(errc::invalid_response);
    }
    progress.bytes = received;
    emit_transfer_progress(*context->events, progress);
  }
  progress.phase = "complete";
  progress.bytes = size;
  emit_transfer_progress(*context->events, progress);
  co_return Status{};
}

}  // namespace nubrel::radio::media
