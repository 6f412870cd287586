// The radio commands to the service: POST "/api/v1/commands" with a "radio_control" command.
// Each answers the state's revision after the command. The callers serialise them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "radio/radio_context.h"
#include "radio/records.h"

namespace nubrel::radio {

inline constexpr char kCommandsPath[] = "/api/v1/commands";

// Every key of the command is sent; what the command does not name travels as null. Fails with
// errc::organization_required (nothing sent), the request's code, or errc::invalid_response for a reply
// without an integer `revision`.
Task<Result<std::int64_t>> post_radio_command(const RadioContext& context, std::string_view action,
                                              const RadioMedia* media, std::optional<std::int64_t> position_ms,
                                              std::optional<std::int64_t> revision);

// The pause has a command of its own: only `type`, `action`, `position_ms` and `revision`. Its
// reply is not read.
Task<Status> post_pause_command(const RadioContext& context, const Uuid& organization, std::int64_t position_ms,
                                std::int64_t revision);

}  // namespace nubrel::radio
