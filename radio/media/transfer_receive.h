// Receiving a media that another member sent: the offers the service holds for the member, and
// the download of one into the library's downloads folder, checked against the announced digest,
// typed, imported as "SHARED" and only then acknowledged, so a failed receive can be repeated.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "radio/media/transfer_context.h"
#include "radio/media/transfer_records.h"
#include "radio/records.h"

namespace nubrel::radio::media {

inline constexpr char kIncomingTransfersPath[] = "/api/v1/me/radio/transfers?organization_id=";
inline constexpr char kReadTransferPath[] = "/api/v1/radio/transfers/read";
inline constexpr char kAcknowledgeTransferPath[] = "/api/v1/radio/transfers/ack";

// Fails with errc::organization_required, errc::invalid_response or the service's code.
Task<Result<std::vector<RadioTransfer>>> radio_incoming_transfers(
    std::shared_ptr<const TransferContext> context);

// The title of a received file: its name's last segment without the extension ("Shared audio"
// when nothing is left).
std::string transfer_title(std::string_view filename);

// Emits "transferring" after each piece, then "verifying", "importing" and "complete"; nothing
// after a failure, which leaves no file behind in the downloads folder. The files there are
// named after the transfer id and the settled extension only; the service's file name is text
// for the record and the events. Every piece must carry at most 98,304 bytes of strict Base64
// and move `next_offset` on by exactly its length, within the announced size and 512 MiB.
// Fails with errc::organization_required, errc::radio_transfer_unavailable, errc::invalid_response (also after three
// empty pieces without the end), errc::radio_file_too_large, errc::radio_file_unavailable, errc::radio_transfer_hash_mismatch,
// errc::radio_unsupported_format, a folder or import code, or the service's code unchanged.
Task<Result<RadioMedia>> radio_transfer_receive(std::shared_ptr<const TransferContext> context,
                                                Uuid transfer_id);

}  // namespace nubrel::radio::media
