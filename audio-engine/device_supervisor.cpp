#include "audio-engine/detail/device_supervisor.h"

#include "audio-engine/detail/audio_devices.h"
#include "audio-engine/detail/audio_engine.h"
#include "base/contained.h"

namespace nubrel::audio_engine {

DeviceSupervisor::DeviceSupervisor(std::shared_ptr<AudioEngine> engine,
                                   std::shared_ptr<platform::sound::SoundSystem> sound,
                                   std::shared_ptr<CaptureQueue> frames, Clock::time_point started)
    : engine_(std::move(engine)),
      sound_(std::move(sound)),
      frames_(std::move(frames)),
      last_restart_(started),
      last_push_seen_at_(started) {}

void DeviceSupervisor::serve(DeviceRequest request) {
  // A name no device has would otherwise silence the working devices and be retried for good,
  // while the saved choice still names the old ones. Without working devices there is nothing to
  // keep, and the name is retried until its device is plugged in.
  if (has_working_devices() &&
      (!find_audio_device(*sound_, platform::sound::Direction::input, request.input).ok() ||
       !find_audio_device(*sound_, platform::sound::Direction::output, request.output).ok())) {
    request.reply.send(error(errc::audio_device_unavailable));
    return;
  }
  streams_ = {};
  requested_.emplace(request.input, request.output);
  open_input();
  open_output();
  publish_open();
  request.reply.send(has_streams() ? Status{} : Status(error(errc::audio_device_unavailable)));
}

// A stream closed for want of use still counts: its device worked when it last ran.
bool DeviceSupervisor::has_working_devices() const {
  return requested_ && engine_->input_alive && engine_->output_alive;
}

void DeviceSupervisor::check_streams(Clock::time_point now) {
  mark_vanished_devices();
  const bool input_down = !engine_->input_alive;
  const bool output_down = !engine_->output_alive;
  if ((input_down || output_down) && now - last_restart_ >= kRestartInterval) {
    last_restart_ = now;
    if (input_down) {
      engine_->set_ptt_target(TransmitTarget::none());
      streams_.input.reset();
      if (requested_) open_input();
    }
    if (output_down) {
      streams_.output.reset();
      if (requested_) open_output();
    }
    publish_open();
  }
  adjust_streams(now);
}

void DeviceSupervisor::adjust_streams(Clock::time_point now) {
  if (!requested_) return;
  const StreamDemand& demand = engine_->stream_demand();
  if (streams_.input && !demand.input_wanted(now)) {
    close_input();
  } else if (!streams_.input && engine_->input_alive && demand.input_wanted(now)) {
    open_input();
  }
  if (streams_.output && output_idle(now)) {
    close_output();
  } else if (!streams_.output && engine_->output_alive && demand.output_wanted()) {
    open_output();
  }
  publish_open();
}

std::optional<DeviceSupervisor::Clock::time_point> DeviceSupervisor::next_look(
    Clock::time_point now) const {
  if (!requested_) return std::nullopt;
  const bool running = streams_.input || streams_.output;
  const bool down = !engine_->input_alive || !engine_->output_alive;
  if (running || down) return now + kDeviceIdleWait;
  return std::nullopt;
}

// A closed stream sees no unplugging; its device is looked up instead.
void DeviceSupervisor::mark_vanished_devices() {
  if (!requested_) return;
  if (!streams_.input && engine_->input_alive &&
      !find_audio_device(*sound_, platform::sound::Direction::input, requested_->first).ok()) {
    engine_->input_alive = false;
  }
  if (!streams_.output && engine_->output_alive &&
      !find_audio_device(*sound_, platform::sound::Direction::output, requested_->second).ok()) {
    engine_->output_alive = false;
  }
}

void DeviceSupervisor::open_input() {
  auto opened = open_input_stream(*engine_, *sound_, requested_->first, frames_);
  if (opened.ok()) streams_.input = std::move(*opened);
}

void DeviceSupervisor::open_output() {
  engine_->mixer()->silent_blocks = 0;
  auto opened = open_output_stream(*engine_, *sound_, requested_->second);
  if (opened.ok()) streams_.output = std::move(*opened);
}

void DeviceSupervisor::close_input() { streams_.input.reset(); }

// A push that comes while the output closes either finds it still open, and keeps it so, or
// finds it closed and wakes this thread to open it again.
void DeviceSupervisor::close_output() {
  StreamDemand& demand = engine_->stream_demand();
  demand.set_open(streams_.input != nullptr, false);
  if (demand.sound_pushes() != pushes_seen_) return;
  streams_.output.reset();
}

// Idle: nothing played for the hold, and no push seen for as long, so what a late push left
// below the start threshold has had its time.
bool DeviceSupervisor::output_idle(Clock::time_point now) {
  const StreamDemand& demand = engine_->stream_demand();
  const std::uint64_t pushes = demand.sound_pushes();
  if (pushes != pushes_seen_) {
    pushes_seen_ = pushes;
    last_push_seen_at_ = now;
  }
  const auto hold = kOutputHoldBlocks * std::chrono::milliseconds(10);
  return !demand.microphone_test() && engine_->mixer()->silent_blocks >= kOutputHoldBlocks &&
         now - last_push_seen_at_ >= hold;
}

void DeviceSupervisor::publish_open() const {
  engine_->stream_demand().set_open(streams_.input != nullptr, streams_.output != nullptr);
}

void audio_device_supervisor(DeviceRequestReceiver requests, std::shared_ptr<AudioEngine> engine,
                             std::shared_ptr<platform::sound::SoundSystem> sound,
                             std::shared_ptr<CaptureQueue> frames, std::stop_token stop) {
  using Clock = DeviceSupervisor::Clock;
  engine->stream_demand().wake_with(requests.waker());
  DeviceSupervisor supervisor(std::move(engine), std::move(sound), std::move(frames), Clock::now());
  while (true) {
    auto received = requests.receive_until(supervisor.next_look(Clock::now()), stop);
    switch (received.outcome) {
      case DeviceRequestReceiver::Outcome::closed: return;
      case DeviceRequestReceiver::Outcome::request: supervisor.serve(std::move(*received.request)); break;
      case DeviceRequestReceiver::Outcome::woken:
        supervisor.adjust_streams(Clock::now());
        break;
      case DeviceRequestReceiver::Outcome::timeout: supervisor.check_streams(Clock::now()); break;
    }
  }
}

DeviceThread start_audio_device_thread(std::shared_ptr<AudioEngine> engine,
                                       std::shared_ptr<platform::sound::SoundSystem> sound,
                                       std::shared_ptr<CaptureQueue> frames) {
  auto [sender, receiver] = make_device_request_queue();
  DeviceThread device{std::move(sender), {}};
  device.thread = std::jthread([receiver = std::move(receiver), engine = std::move(engine), sound = std::move(sound),
                                frames = std::move(frames)](std::stop_token stop) mutable {
    run_contained("audio device thread", [&] {
      audio_device_supervisor(std::move(receiver), std::move(engine), std::move(sound), std::move(frames),
                              std::move(stop));
    });
  });
  return device;
}

}  // namespace nubrel::audio_engine
