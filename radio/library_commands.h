// The page's commands over the local library. Their file work and the file chooser run on the
// blocking pool; a blocking task that ends without a result answers the command's own code.
// Each answers the JSON form of what the store gives back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_reply.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "radio/radio_context.h"

namespace nubrel::radio {

// The extensions the chooser offers, in this order.
inline constexpr const char* kChooserExtensions[] = {"mp3", "m4a", "aac", "ogg", "opus", "flac", "wav", "webm"};

// On the calling thread, without the library lock.
Result<JsonReply> radio_library(const RadioContext& context);

Task<Result<JsonReply>> radio_remove_media(std::shared_ptr<RadioContext> context, Uuid id);
// When the media is the one on air, its new gain reaches the broadcast at once.
Task<Result<JsonReply>> radio_set_media_gain(std::shared_ptr<RadioContext> context, Uuid id, float gain_db);
Task<Result<JsonReply>> radio_save_playlist(std::shared_ptr<RadioContext> context, std::optional<Uuid> id,
                                       std::string name, std::vector<Uuid> items, std::optional<bool> repeat);
Task<Result<JsonReply>> radio_delete_playlist(std::shared_ptr<RadioContext> context, Uuid id);
// The chosen path as a JSON text, or null when cancelled or when no dialog could be shown.
Task<Result<JsonReply>> radio_choose_file(std::shared_ptr<RadioContext> context);
Task<Result<JsonReply>> radio_import_file(std::shared_ptr<RadioContext> context, std::string path);

}  // namespace nubrel::radio
