// The records of media transfers: the progress event that both directions emit, and the offers
// that the service lists for the member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event_sink.h"
#include "base/json.h"
#include "base/json_record.h"
#include "base/result.h"
#include "base/uuid_codec.h"

namespace nubrel::radio::media {

// The most one piece carries, up or down.
inline constexpr std::size_t kTransferChunkMax = 98'304;

// The payload of "radio-transfer-progress".
struct TransferProgress {
  std::optional<std::string> transfer_id;  // none until the service has named the transfer
  std::string filename;
  std::string direction;  // "upload" or "download"
  std::string phase;      // "preparing", "transferring", "verifying", "importing", "complete"
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
};

// One transfer that the service holds for the member.
struct RadioTransfer {
  Uuid id{};
  Uuid sender_user_id{};
  std::string sender_name;
  std::string filename;
  std::uint64_t size_bytes = 0;
  std::string sha256;
  std::uint64_t received_bytes = 0;
  std::string state;  // "AVAILABLE" once the whole file is there
  std::string expires_at;
};

const JsonRecordTable<TransferProgress>& json_record_table(JsonTag<TransferProgress>);
const JsonRecordTable<RadioTransfer>& json_record_table(JsonTag<RadioTransfer>);

// The service's list: an array of objects with all nine keys. One bad element rejects the list.
// Fails with errc::invalid_response.
Result<std::vector<RadioTransfer>> read_incoming_transfers(const Json& reply);

// A key of a service reply: an integer within the signed 64-bit range, or a text; none for
// anything else, a missing key or a reply that is no object.
std::optional<std::int64_t> reply_integer(const Json& reply, std::string_view key);
const std::string* reply_text(const Json& reply, std::string_view key);

// The event's compact text, keys in field order.
std::string transfer_progress_to_json(const TransferProgress& progress);

// To every window of the page; a failure to emit changes nothing.
void emit_transfer_progress(EventSink& events, const TransferProgress& progress);

}  // namespace nubrel::radio::media
