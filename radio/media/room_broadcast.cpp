#include "radio/media/room_broadcast.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/json.h"
#include "base/page_names.h"
#include "base/timeout.h"
#include "platform/livekit/redact.h"
#include "radio/media/broadcast_audio.h"
#include "radio/media/broadcast_session.h"
#include "radio/media/ffmpeg_decoder.h"
#include "radio/tools.h"

namespace nubrel::radio::media {

namespace {

namespace livekit = platform::livekit;
using Read = FfmpegDecoder::Read;

constexpr char kStartFailed[] = "[radio-transport] start failed revision=";
constexpr char kInterrupted[] = "[radio-transport] interrupted revision=";
constexpr std::int64_t kProgressEveryMs = 1000;

// The room client's texts may carry the signalling URL with its token.
void write_diagnostic(const char* beginning, std::int64_t revision, const std::string& message) {
  const std::string line = beginning + std::to_string(revision) + ": " + livekit::redact_secrets(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

const livekit::AudioSourceOptions kSourceOptions{
    .sample_rate = kSampleRate, .channels = 1, .queue_ms = 100,
    .echo_cancellation = false, .noise_suppression = false, .auto_gain_control = false};

const livekit::PublishOptions kPublishOptions{
    .source = livekit::TrackSource::microphone, .max_bitrate = 96000, .dtx = false, .red = true, .stream = ""};

boost::asio::awaitable<Failure> join_room(livekit::RoomClient& client, const RadioBroadcastRequest& request,
                                          RadioBroadcastSession& session, const BroadcastLimits& limits) {
  auto connected = co_await with_timeout(limits.connect, client.connect(request.url, request.token));
  if (!connected) co_return "broadcast connection timed out";
  if (!connected->ok()) co_return connected->error().text();
  session.room = std::move(**connected);

  auto source = client.create_audio_source(kSourceOptions);
  if (!source.ok()) co_return source.error().text();
  session.source = *source;
  auto track = client.create_audio_track(kTrackName, session.source);
  if (!track.ok()) co_return track.error().text();
  session.track = *track;

  auto published = co_await with_timeout(limits.publish, session.room->publish_track(session.track, kPublishOptions));
  if (!published) co_return "broadcast publication timed out";
  if (!published->ok()) co_return published->error().text();
  co_return std::nullopt;
}

// Ends only with a failure, kept in `seen` rather than returned: a watcher that loses the race to
// the frame may already have taken an event, and its verdict must not be lost with it.
boost::asio::awaitable<void> watch_room_events(const RadioBroadcastSession& session, Failure& seen) {
  for (;;) {
    auto event = co_await session.room->next_event();
    if (!event.ok()) {
      if (event.error() != errc::cancelled) seen = "broadcast event stream closed";
      co_return;
    }
    if ((seen = check_broadcast_health(session, *event))) co_return;
  }
}

boost::asio::awaitable<Failure> hand_over(const RadioBroadcastSession& session, livekit::AudioFrame frame,
                                          BroadcastLimits::Duration limit) {
  using namespace boost::asio::experimental::awaitable_operators;
  if (auto failed = check_broadcast_publication(session)) co_return failed;
  for (;;) {
    auto waiting = session.room->poll_event();
    if (!waiting.ok()) co_return "broadcast event stream closed";
    if (!*waiting) break;
    if (auto failed = check_broadcast_health(session, **waiting)) co_return failed;
  }
  Failure seen;
  auto first = co_await (session.source->capture_frame(std::move(frame)) || watch_room_events(session, seen) ||
                         sleep_for(limit));
  if (seen) co_return seen;
  if (first.index() != 0) co_return "broadcast PCM capture stalled";
  if (const auto& taken = std::get<0>(first); !taken.ok()) co_return taken.error().text();
  co_return check_broadcast_publication(session);
}

void emit_levels(const RadioBroadcastRequest& request, const BlockLevels& levels) {
  request.on_air.emit(page_event::radio_tx_level, Json{{"media_id", uuid_text(request.media_id)},
                                                       {"rms_dbfs", levels.rms_dbfs()},
                                                       {"peak_dbfs", levels.peak_dbfs()}}
                                                      .dump());
}

void emit_progress(const RadioBroadcastRequest& request, std::int64_t position) {
  request.on_air.emit(page_event::radio_progress, Json{{"media_id", uuid_text(request.media_id)},
                                                       {"position_ms", position},
                                                       {"revision", request.revision}}
                                                      .dump());
}

// The runtime is ending this transport: by its stop signal, or by cancelling the task (which
// ends every wait in it, a frame's included). Waits cut short that way are no failures.
boost::asio::awaitable<bool> ending(const RadioBroadcastRequest& request) {
  auto state = co_await boost::asio::this_coro::cancellation_state;
  co_return request.stop.stop_requested() || state.cancelled() != boost::asio::cancellation_type::none;
}

boost::asio::awaitable<Status> play_media(RadioBroadcastRequest& request, const RadioBroadcastSession& session,
                                          const BroadcastLimits& limits) {
  auto decoder = FfmpegDecoder::start(co_await boost::asio::this_coro::executor,
                                      resolve_tool_path(request.on_air.app(), "ffmpeg"), request.start_ms,
                                      request.path);
  if (!decoder.ok()) co_return decoder.error();

  const std::int64_t base = std::max<std::int64_t>(request.start_ms, 0);
  std::int64_t position = base;
  std::vector<unsigned char> block(kBlockBytes);
  constexpr std::size_t kFrameBytes = kFrameSamples * 2;
  for (;;) {
    if (request.stop.stop_requested()) {
      request.stopped = true;
      co_await decoder->stop();
      co_return Status{};
    }
    const Read read = co_await decoder->read_block(block, limits.silence);
    if (read != Read::block && co_await ending(request)) {
      request.stopped = true;
      co_return Status{};
    }
    if (read == Read::silent) {
      co_await decoder->stop();
      co_return error(errc::radio_decode_failed);
    }
    if (read == Read::ended) co_return co_await decoder->finish(limits.silence);

    BlockLevels levels;
    for (std::size_t offset = 0; offset < block.size(); offset += kFrameBytes) {
      const float gain = frame_gain(request.on_air.broadcast_volume(), request.on_air.media_gain_db(),
                                    request.max_volume);
      livekit::AudioFrame frame{convert_frame(std::span(block).subspan(offset, kFrameBytes), gain), kSampleRate, 1};
      levels.add(frame.samples);
      if (auto failed = co_await hand_over(session, std::move(frame), limits.frame)) {
        if (co_await ending(request)) {
          request.stopped = true;
          co_return Status{};
        }
        write_diagnostic(kInterrupted, request.revision, *failed);
        co_return error(errc::radio_livekit_failed);
      }
    }
    emit_levels(request, levels);
    position += kBlockMs;
    request.on_air.record_position(position);
    if ((position - base) % kProgressEveryMs == 0) emit_progress(request, position);
  }
}

}  // namespace

boost::asio::awaitable<Status> RoomBroadcast::run(RadioBroadcastRequest& request) {
  RadioBroadcastSession session(co_await boost::asio::this_coro::executor, limits_.close);
  auto client = client_();
  Failure joined = client.ok() ? Failure() : Failure(client.error().text());
  if (client.ok()) joined = co_await join_room(**client, request, session, limits_);
  if (joined) {
    write_diagnostic(kStartFailed, request.revision, *joined);
    co_await session.close_room();
    co_return error(errc::radio_livekit_failed);
  }
  Status outcome = co_await play_media(request, session, limits_);
  co_await session.close_room();
  co_return outcome;
}

}  // namespace nubrel::radio::media
