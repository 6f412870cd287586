// Sending a library media to another member: the service is told of the file, then takes it in
// pieces placed by offset, and says how much it holds, so an upload resumes where it stopped.
// Nothing of a transfer is kept on the sending side.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "radio/media/transfer_context.h"
#include "radio/records.h"

namespace nubrel::radio::media {

inline constexpr char kCreateTransferPath[] = "/api/v1/radio/transfers/create";
inline constexpr char kTransferChunkPath[] = "/api/v1/radio/transfers/chunk";

// The media's cleaned original file name, else one composed of its title and the extension of
// its file.
std::string media_transfer_filename(const RadioMedia& media, const std::filesystem::path& local_path);

// Emits "preparing", "transferring" after the service's answer and after each piece, then
// "complete"; nothing after a failure. Ends only once the service holds the whole file.
// Fails with errc::organization_required, errc::radio_media_missing, errc::radio_transfer_unavailable (the file cannot be
// read, or ends before its recorded size), errc::invalid_response (an answer without an id, a count
// outside the file, or three answers in a row that hold no more than before), a library code,
// or the service's code unchanged.
Task<Status> radio_share_upload(std::shared_ptr<const TransferContext> context, Uuid media_id,
                                Uuid recipient);

}  // namespace nubrel::radio::media
