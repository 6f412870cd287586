#include "radio/control_commands.h"

#include "radio/control_requests.h"
#include "radio/library_store.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "radio/station.h"
#include "radio/tools.h"
#include "radio/transport_start.h"

namespace nubrel::radio {

namespace {

Result<RadioMedia> library_media_by_hash(const RadioContext& context, const Json& station) {
  const Json* hash = station.is_object() && station.contains("current_media_hash") ? &station["current_media_hash"]
                                                                                    : nullptr;
  if (hash == nullptr || !hash->is_string()) return error(errc::radio_media_not_found);
  NUBREL_TRY(auto library, load_radio_library(context.app));
  auto index = find_media_by_sha256(library.media, hash->get_ref<const std::string&>());
  if (!index) return error(errc::radio_media_not_found);
  return library.media[*index];
}

Result<RadioMedia> library_media_by_id(const RadioContext& context, const Uuid& media_id) {
  NUBREL_TRY(auto library, load_radio_library(context.app));
  for (auto& media : library.media) {
    if (media.id == media_id) return std::move(media);
  }
  return error(errc::radio_media_not_found);
}

struct SelectedStation {
  Uuid organization;
  Json station;
};

// The station of the selected organisation, read afresh.
Task<Result<SelectedStation>> selected_station(const RadioContext& context) {
  auto organization = selected_organization(context);
  if (!organization) co_return error(errc::organization_required);
  NUBREL_CO_TRY(auto station, co_await fetch_station(context, *organization));
  co_return SelectedStation{*organization, std::move(station)};
}

// The target is the requested position, cut to a duration that is known and positive.
std::int64_t seek_target(const Json& station, std::int64_t position_ms) {
  auto duration = station_integer(station, "current_duration_ms");
  if (duration && *duration >= 1 && *duration < position_ms) return *duration;
  return position_ms;
}

// The steps under `control_lock` of play.
Task<Status> play_under_lock(std::shared_ptr<RadioContext> context, const Uuid& media_id) {
  bool ffmpeg = co_await ffmpeg_runs(context->app, context->timing.ffmpeg_check_limit);
  if (!ffmpeg) co_return error(errc::ffmpeg_unavailable);
  NUBREL_CO_TRY(auto media, library_media_by_id(*context, media_id));
  NUBREL_CO_TRY(auto revision, co_await post_radio_command(*context, "PLAY", &media, 0, std::nullopt));
  auto started = co_await radio_session_credential(context, std::move(media), 0, revision);
  co_return started;
}

Task<Status> seek_under_lock(std::shared_ptr<RadioContext> context, std::int64_t position_ms) {
  NUBREL_CO_TRY(auto selected, co_await selected_station(*context));
  const Json& station = selected.station;
  const std::string state = station_state(station);
  if (position_ms < 0 || state == kStopped) co_return error(errc::invalid_radio_state);
  const std::int64_t target = seek_target(station, position_ms);
  auto revision = station_integer(station, "revision");
  if (!revision) co_return error(errc::invalid_response);
  if (station_text(station, "source_kind") == "AUTOMATION") {
    NUBREL_CO_TRY(auto moved, co_await post_radio_command(*context, "SEEK", nullptr, target, *revision));
    static_cast<void>(moved);
    co_return Status{};
  }
  NUBREL_CO_TRY(auto media, library_media_by_hash(*context, station));
  NUBREL_CO_TRY(auto new_revision, co_await post_radio_command(*context, "SEEK", nullptr, target, *revision));
  if (state == kPlaying) {
    auto started = co_await radio_session_credential(context, std::move(media), target, new_revision);
    co_return started;
  }
  RadioRuntime& runtime = *context->runtime;
  {
    auto transport = co_await runtime.transport_lock.lock();
    runtime.stop_radio_transport(target, false);
  }
  runtime.set_paused_playback(media.id, new_revision, target);
  co_return Status{};
}

Task<Status> pause_under_lock(std::shared_ptr<RadioContext> context) {
  NUBREL_CO_TRY(auto selected, co_await selected_station(*context));
  const Json& station = selected.station;
  if (station_state(station) != kPlaying) co_return error(errc::radio_not_playing);
  auto revision = station_integer(station, "revision");
  if (!revision) co_return error(errc::invalid_response);
  auto position = station_integer(station, "current_position_ms").value_or(0);
  NUBREL_CO_TRY_STATUS(co_await post_pause_command(*context, selected.organization, position, *revision));
  co_await context->runtime->reset_radio_transport();
  co_return Status{};
}

Task<Status> resume_under_lock(std::shared_ptr<RadioContext> context) {
  NUBREL_CO_TRY(auto selected, co_await selected_station(*context));
  const Json& station = selected.station;
  if (station_state(station) != kPaused) co_return error(errc::radio_not_paused);
  const std::int64_t position = std::max<std::int64_t>(station_integer(station, "current_position_ms").value_or(0), 0);
  NUBREL_CO_TRY(auto media, library_media_by_hash(*context, station));
  auto revision = station_integer(station, "revision");
  if (!revision) co_return error(errc::invalid_response);
  NUBREL_CO_TRY(auto new_revision, co_await post_radio_command(*context, "RESUME", nullptr, position, *revision));
  auto started = co_await radio_session_credential(context, std::move(media), position, new_revision);
  co_return started;
}

Task<Status> off_air_under_lock(std::shared_ptr<RadioContext> context, std::string_view action) {
  NUBREL_CO_TRY(auto revision, co_await post_radio_command(*context, action, nullptr, std::nullopt, std::nullopt));
  static_cast<void>(revision);
  co_await context->runtime->reset_radio_transport();
  co_return Status{};
}

Result<Json> null_or(const Status& status) {
  if (!status.ok()) return status.error();
  return Json(nullptr);
}

// The organisation refresh runs after `control_lock` is released; its failure is the answer.
Task<Result<Json>> then_refresh(std::shared_ptr<RadioContext> context, Status done) {
  if (!done.ok()) co_return done.error();
  auto refreshed = co_await context->refresh_organizations();
  co_return null_or(refreshed);
}

}  // namespace

Task<Result<Json>> radio_play(std::shared_ptr<RadioContext> context, Uuid media_id) {
  Status played;
  {
    auto control = co_await context->runtime->control_lock.lock();
    played = co_await play_under_lock(context, media_id);
  }
  auto answer = co_await then_refresh(context, played);
  co_return answer;
}

Task<Result<Json>> radio_seek(std::shared_ptr<RadioContext> context, std::int64_t position_ms) {
  auto control = co_await context->runtime->control_lock.lock();
  auto moved = co_await seek_under_lock(context, position_ms);
  co_return null_or(moved);
}

Task<Result<Json>> radio_off_air_command(std::shared_ptr<RadioContext> context, std::string_view action) {
  Status done;
  {
    auto control = co_await context->runtime->control_lock.lock();
    done = co_await off_air_under_lock(context, action);
  }
  auto answer = co_await then_refresh(context, done);
  co_return answer;
}

Task<Result<Json>> radio_pause(std::shared_ptr<RadioContext> context) {
  auto control = co_await context->runtime->control_lock.lock();
  auto paused = co_await pause_under_lock(context);
  co_return null_or(paused);
}

Task<Result<Json>> radio_resume(std::shared_ptr<RadioContext> context) {
  auto control = co_await context->runtime->control_lock.lock();
  auto resumed = co_await resume_under_lock(context);
  co_return null_or(resumed);
}

}  // namespace nubrel::radio
