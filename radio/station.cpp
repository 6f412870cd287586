#include "radio/station.h"

namespace nubrel::radio {

namespace {

const Json* member(const Json& station, std::string_view key) {
  if (!station.is_object()) return nullptr;
  auto found = station.find(key);
  return found == station.end() ? nullptr : &*found;
}

}  // namespace

std::string station_path(const Uuid& organization) {
  return "/api/v1/me/radio?organization_id=" + uuid_text(organization);
}

Task<Result<Json>> fetch_station(const RadioContext& context, const Uuid& organization) {
  auto station = co_await context.api_request("GET", station_path(organization), std::nullopt);
  co_return station;
}

std::string station_state(const Json& station) {
  const Json* state = member(station, "playback_state");
  return state != nullptr && state->is_string() ? state->get<std::string>() : std::string(kStopped);
}

bool station_source_is_me(const Json& station) {
  const Json* source = member(station, "source_is_me");
  return source != nullptr && source->is_boolean() && source->get<bool>();
}

std::string station_text(const Json& station, std::string_view key) {
  const Json* text = member(station, key);
  return text != nullptr && text->is_string() ? text->get<std::string>() : std::string();
}

std::optional<std::int64_t> station_integer(const Json& station, std::string_view key) {
  const Json* number = member(station, key);
  if (number == nullptr) return std::nullopt;
  auto value = from_json_value<std::int64_t>(*number);
  if (!value.ok()) return std::nullopt;
  return *value;
}

bool station_matches_playback(const Json& station, std::string_view media_hash, std::int64_t revision) {
  const Json* hash = member(station, "current_media_hash");
  return station_source_is_me(station) && station_state(station) == kPlaying && hash != nullptr &&
         hash->is_string() && hash->get_ref<const std::string&>() == media_hash &&
         station_integer(station, "revision") == revision;
}

}  // namespace nubrel::radio
