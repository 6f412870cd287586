#include "radio/state_refresh.h"

#include "radio/library_store.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "base/page_names.h"
#include "radio/station.h"
#include "radio/transport_start.h"

namespace nubrel::radio {

namespace {

void emit(const RadioContext& context, std::string_view event, const Json& payload) {
  context.events->emit(event, payload.dump());
}

// The first library media with the station's digest, byte for byte; an unreadable library
// holds none.
std::optional<RadioMedia> media_on_air(const RadioContext& context, const Json& station) {
  auto library = load_radio_library(context.app);
  if (!library.ok()) return std::nullopt;
  auto index = find_media_by_sha256(library->media, station_text(station, "current_media_hash"));
  if (!index) return std::nullopt;
  return library->media[*index];
}

std::int64_t station_position(const Json& station) {
  return std::max<std::int64_t>(station_integer(station, "current_position_ms").value_or(0), 0);
}

Task<void> follow_playing(std::shared_ptr<RadioContext> context, const Json& station) {
  RadioRuntime& runtime = *context->runtime;
  auto revision = station_integer(station, "revision");
  auto media = media_on_air(*context, station);
  bool running = runtime.is_radio_transport_running();
  if (!media) {
    co_await runtime.reset_radio_transport();
    emit(*context, page_event::radio_error, errc::radio_media_not_found);
    co_return;
  }
  if (running && runtime.current_broadcast_media() == media->id && runtime.radio_revision() == revision) {
    runtime.set_radio_revision(revision);
    co_return;
  }
  if (!revision) co_return;
  auto started = co_await radio_session_credential(context, std::move(*media), station_position(station), *revision);
  if (!started.ok()) emit(*context, page_event::radio_error, started.error().text());
}

Task<void> follow_paused(RadioContext& context, const Json& station) {
  RadioRuntime& runtime = *context.runtime;
  auto media = media_on_air(context, station);
  {
    auto transport = co_await runtime.transport_lock.lock();
    runtime.stop_radio_transport(station_position(station), false);
  }
  if (media) runtime.set_paused_playback(media->id, station_integer(station, "revision"), station_position(station));
}

}  // namespace

Task<void> refresh_radio_state(std::shared_ptr<RadioContext> context) {
  auto control = co_await context->runtime->control_lock.lock();
  auto organization = selected_organization(*context);
  if (!organization) co_return;
  auto fetched = co_await fetch_station(*context, *organization);
  if (!fetched.ok()) co_return;
  const Json station = std::move(*fetched);
  const std::string state = station_state(station);
  if (station.is_null() || state == kStopped || !station_source_is_me(station)) {
    co_await context->runtime->reset_radio_transport();
  } else if (state == kPaused) {
    co_await follow_paused(*context, station);
  } else if (state == kPlaying) {
    co_await follow_playing(context, station);
  } else {
    co_await context->runtime->reset_radio_transport();
  }
  emit(*context, page_event::radio_state, station);
}

}  // namespace nubrel::radio
