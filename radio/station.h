// The organisation's shared radio state as the service keeps it: a JSON object read by key and
// passed to the page unchanged. Each reader here gives the value a caller may rely on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "radio/radio_context.h"

namespace nubrel::radio {

inline constexpr std::string_view kStopped = "STOPPED";
inline constexpr std::string_view kPaused = "PAUSED";
inline constexpr std::string_view kPlaying = "PLAYING";

std::string station_path(const Uuid& organization);

// GET of the station; the service's code unchanged on failure.
Task<Result<Json>> fetch_station(const RadioContext& context, const Uuid& organization);

// "STOPPED" for a missing key, a value that is no text, or a station that is no object.
std::string station_state(const Json& station);
// Only the boolean true.
bool station_source_is_me(const Json& station);
// The text, else empty.
std::string station_text(const Json& station, std::string_view key);
// A JSON integer within the signed 64-bit range; a fraction or a larger number is none.
std::optional<std::int64_t> station_integer(const Json& station, std::string_view key);

// This client's runner is still what the station shows: played by us, "PLAYING", the same
// media and the same revision.
bool station_matches_playback(const Json& station, std::string_view media_hash, std::int64_t revision);

}  // namespace nubrel::radio
