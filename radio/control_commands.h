// The page's commands that move the organisation's shared radio. Each holds `control_lock` for
// all of its radio work, answers JSON null or one code, and sends nothing to undo what the
// service has already accepted when a later step fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "radio/radio_context.h"

namespace nubrel::radio {

// Checks FFmpeg, sends "PLAY" for the library media, starts the transport at 0, then refreshes
// the organisation.
Task<Result<Json>> radio_play(std::shared_ptr<RadioContext> context, Uuid media_id);

// Moves whatever plays to the position, cut to the media's duration; outside the automation,
// restarts this client's transport there, or only records it while paused.
Task<Result<Json>> radio_seek(std::shared_ptr<RadioContext> context, std::int64_t position_ms);

// "STOP", "TAKEOVER" or "RETURN_AUTO": the action, then this client off the air, then the
// organisation refresh.
Task<Result<Json>> radio_off_air_command(std::shared_ptr<RadioContext> context, std::string_view action);

Task<Result<Json>> radio_pause(std::shared_ptr<RadioContext> context);
Task<Result<Json>> radio_resume(std::shared_ptr<RadioContext> context);

}  // namespace nubrel::radio
