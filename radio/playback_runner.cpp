#include "radio/playback_runner.h"

#include "base/timeout.h"
#include "radio/radio_broadcast.h"
#include "radio/control_requests.h"
#include "base/error_codes.h"
#include "base/page_names.h"
#include "radio/station.h"

namespace nubrel::radio {

namespace {

std::string media_ended_payload(const RunnerInputs& inputs) {
  return Json{{"media_id", uuid_text(inputs.media_id)}, {"revision", inputs.revision}, {"sha256", inputs.media_hash}}
      .dump();
}

// The station still shows this transport on air.
Task<bool> still_on_air(const RadioContext& context, const RunnerInputs& inputs) {
  auto station = co_await fetch_station(context, inputs.organization);
  co_return station.ok() && station_matches_playback(*station, inputs.media_hash, inputs.revision);
}

}  // namespace

Task<void> playback_runner(std::shared_ptr<RadioContext> context, RunnerInputs inputs, StopReceiver stop) {
  OnAir on_air(context->runtime, inputs.generation, context->events, context->app);
  RadioBroadcastRequest request{inputs.credential.url, inputs.credential.token, inputs.revision, inputs.start_ms,
                                inputs.media_id,       inputs.media_file,       inputs.credential.max_volume,
                                std::move(stop),       false,                   on_air};
  auto outcome = co_await context->broadcast->run(request);
  // After a room failure the runtime stays active, so the poller starts the transport again.
  if (outcome.ok() || outcome.error() != errc::radio_livekit_failed) {
    context->runtime->end_transport(inputs.generation, inputs.revision);
  }
  if (!outcome.ok()) {
    on_air.emit(page_event::radio_error, Json(outcome.error().text()).dump());
    // Any other failure is the media's own: every later refresh that finds the station still
    // playing it would start it, and it would fail again.
    if (outcome.error() != errc::radio_livekit_failed && co_await still_on_air(*context, inputs)) {
      auto stopped = co_await post_radio_command(*context, "STOP", nullptr, std::nullopt, inputs.revision);
      static_cast<void>(stopped);
    }
    co_return;
  }
  if (request.stopped) co_return;

  bool matches = co_await still_on_air(*context, inputs);
  if (!matches) co_return;
  on_air.emit(page_event::radio_media_ended, media_ended_payload(inputs));
  co_await sleep_for(context->timing.media_end_answer);
  // The page's next "PLAY" has moved the station on by now, unless nothing answered.
  bool unanswered = co_await still_on_air(*context, inputs);
  if (!unanswered) co_return;
  auto stopped = co_await post_radio_command(*context, "STOP", nullptr, std::nullopt, inputs.revision);
  static_cast<void>(stopped);
}

}  // namespace nubrel::radio
