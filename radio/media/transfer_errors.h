// The codes that media transfers choose. Each travels unchanged to the page.
#pragma once

namespace nubrel::radio::media {

// No organisation is selected in the preferences.
inline constexpr char kOrganizationRequired[] = "organization_required";
// No library media has the id, or its file cannot be opened.
inline constexpr char kMediaMissing[] = "radio_media_missing";
// A transfer's file cannot be read, written, renamed or freed, or it ended before its size.
inline constexpr char kTransferUnavailable[] = "radio_transfer_unavailable";
// The received file's digest is not the one the service announced.
inline constexpr char kTransferHashMismatch[] = "radio_transfer_hash_mismatch";
// The service's answer is not what was asked for, or does not move the transfer on.
inline constexpr char kInvalidResponse[] = "invalid_response";

}  // namespace nubrel::radio::media
