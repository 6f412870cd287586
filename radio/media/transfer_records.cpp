#include "radio/media/transfer_records.h"

#include <cstdint>

#include "base/error_codes.h"
#include "base/page_names.h"

namespace nubrel::radio::media {

const JsonRecordTable<TransferProgress>& json_record_table(JsonTag<TransferProgress>) {
  static const JsonRecordTable<TransferProgress> table(
      "TransferProgress", TransferProgress{},
      {
          json_field("transfer_id", &TransferProgress::transfer_id),
          json_field("filename", &TransferProgress::filename),
          json_field("direction", &TransferProgress::direction),
          json_field("phase", &TransferProgress::phase),
          json_field("bytes", &TransferProgress::bytes),
          json_field("total", &TransferProgress::total),
      });
  return table;
}

const JsonRecordTable<RadioTransfer>& json_record_table(JsonTag<RadioTransfer>) {
  static const JsonRecordTable<RadioTransfer> table(
      "RadioTransfer", RadioTransfer{},
      {
          json_required("id", &RadioTransfer::id),
          json_required("sender_user_id", &RadioTransfer::sender_user_id),
          json_required("sender_name", &RadioTransfer::sender_name),
          json_required("filename", &RadioTransfer::filename),
          json_required("size_bytes", &RadioTransfer::size_bytes),
          json_required("sha256", &RadioTransfer::sha256),
          json_required("received_bytes", &RadioTransfer::received_bytes),
          json_required("state", &RadioTransfer::state),
          json_required("expires_at", &RadioTransfer::expires_at),
      });
  return table;
}

Result<std::vector<RadioTransfer>> read_incoming_transfers(const Json& reply) {
  if (!reply.is_array()) return error(errc::invalid_response);
  std::vector<RadioTransfer> transfers;
  transfers.reserve(reply.size());
  for (const auto& element : reply) {
    // The record reader also takes arrays by position; the service sends objects only.
    if (!element.is_object()) return error(errc::invalid_response);
    auto transfer = from_json_value<RadioTransfer>(element);
    if (!transfer.ok()) return error(errc::invalid_response);
    transfers.push_back(std::move(*transfer));
  }
  return transfers;
}

namespace {

const Json* reply_member(const Json& reply, std::string_view key) {
  if (!reply.is_object()) return nullptr;
  auto member = reply.find(key);
  return member == reply.end() ? nullptr : &*member;
}

}  // namespace

std::optional<std::int64_t> reply_integer(const Json& reply, std::string_view key) {
  const Json* value = reply_member(reply, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(value->get<std::uint64_t>());
  }
  return std::nullopt;
}

const std::string* reply_text(const Json& reply, std::string_view key) {
  const Json* value = reply_member(reply, key);
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::string transfer_progress_to_json(const TransferProgress& progress) {
  return to_json_text(progress, Layout::compact);
}

void emit_transfer_progress(EventSink& events, const TransferProgress& progress) {
  events.emit(page_event::radio_transfer_progress, transfer_progress_to_json(progress));
}

}  // namespace nubrel::radio::media
