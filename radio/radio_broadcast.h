// The broadcast of one library media into the radio room, as the playback runner drives it.
// The runner owns the request for the whole broadcast; the broadcast writes only `stopped`.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/event_sink.h"
#include "base/result.h"
#include "base/uuid.h"
#include "radio/radio_app.h"
#include "radio/radio_runtime.h"
#include "radio/stop_signal.h"

namespace nubrel::radio {

// What one transport reaches of the running radio. Its position and its events pass only while
// the transport is the current one.
class OnAir {
 public:
  OnAir(std::shared_ptr<RadioRuntime> runtime, std::uint64_t generation, std::shared_ptr<EventSink> events,
        RadioApp app)
      : runtime_(std::move(runtime)), generation_(generation), events_(std::move(events)), app_(std::move(app)) {}

  // Live values, read afresh for every frame.
  float broadcast_volume() const { return runtime_->broadcast_volume.load(); }
  float media_gain_db() const { return runtime_->media_gain_db.load(); }

  void record_position(std::int64_t position_ms) const { runtime_->record_position(generation_, position_ms); }
  void emit(std::string_view event, std::string_view payload_json) const {
    runtime_->while_current(generation_, [&] { events_->emit(event, payload_json); });
  }

  // Where the tools are looked up.
  const RadioApp& app() const { return app_; }

  RadioRuntime& runtime() const { return *runtime_; }
  std::uint64_t generation() const { return generation_; }

 private:
  std::shared_ptr<RadioRuntime> runtime_;
  std::uint64_t generation_;
  std::shared_ptr<EventSink> events_;
  RadioApp app_;
};

struct RadioBroadcastRequest {
  std::string url;  // the radio room's server
  std::string token;
  std::int64_t revision = 0;
  std::int64_t start_ms = 0;  // 0 or less: from the beginning
  Uuid media_id{};
  std::filesystem::path path;  // the media file, inside the library's media folder
  float max_volume = 1.0f;     // caps the broadcast volume
  StopReceiver stop;
  bool stopped = false;  // set when the broadcast ended because `stop` was requested
  OnAir on_air;
};

class RadioBroadcast {
 public:
  virtual ~RadioBroadcast() = default;
  // Success once the media has played to its end or a stop was requested; else one of
  // errc::radio_livekit_failed, errc::ffmpeg_unavailable, errc::radio_decode_failed. Cancelling the task drops it at its next
  // wait, releasing what it holds.
  virtual boost::asio::awaitable<Status> run(RadioBroadcastRequest& request) = 0;
};

}  // namespace nubrel::radio
