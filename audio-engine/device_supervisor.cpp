#include "audio-engine/detail/device_supervisor.h"

#include "audio-engine/detail/audio_devices.h"
#include "audio-engine/detail/audio_engine.h"
#include "base/contained.h"

namespace nubrel::audio_engine {

DeviceSupervisor::DeviceSupervisor(std::shared_ptr<AudioEngine> engine,
                                   std::shared_ptr<platform::sound::SoundSystem> sound,
                                   std::shared_ptr<CaptureQueue> frames, Clock::time_point started)
    : engine_(std::move(engine)), sound_(std::move(sound)), frames_(std::move(frames)), last_restart_(started) {}

void DeviceSupervisor::serve(DeviceRequest request) {
  // A name no device has would otherwise silence the working devices and be retried for good,
  // while the saved choice still names the old ones. Without working devices there is nothing to
  // keep, and the name is retried until its device is plugged in.
  if (has_working_streams() &&
      (!find_audio_device(*sound_, platform::sound::Direction::input, request.input).ok() ||
       !find_audio_device(*sound_, platform::sound::Direction::output, request.output).ok())) {
    request.reply.send(error(errc::audio_device_unavailable));
    return;
  }
  streams_ = {};
  requested_.emplace(request.input, request.output);
  open_input();
  open_output();
  request.reply.send(has_streams() ? Status{} : Status(error(errc::audio_device_unavailable)));
}

bool DeviceSupervisor::has_working_streams() const {
  return has_streams() && engine_->input_alive && engine_->output_alive;
}

void DeviceSupervisor::check_streams(Clock::time_point now) {
  const bool input_down = !engine_->input_alive;
  const bool output_down = !engine_->output_alive;
  if (!input_down && !output_down) return;
  if (now - last_restart_ < kRestartInterval) return;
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
}

void DeviceSupervisor::open_input() {
  auto opened = open_input_stream(*engine_, *sound_, requested_->first, frames_);
  if (opened.ok()) streams_.input = std::move(*opened);
}

void DeviceSupervisor::open_output() {
  auto opened = open_output_stream(*engine_, *sound_, requested_->second);
  if (opened.ok()) streams_.output = std::move(*opened);
}

void audio_device_supervisor(DeviceRequestReceiver requests, std::shared_ptr<AudioEngine> engine,
                             std::shared_ptr<platform::sound::SoundSystem> sound,
                             std::shared_ptr<CaptureQueue> frames, std::stop_token stop) {
  using Clock = DeviceSupervisor::Clock;
  DeviceSupervisor supervisor(std::move(engine), std::move(sound), std::move(frames), Clock::now());
  while (true) {
    auto received = requests.receive_until(Clock::now() + kDeviceIdleWait, stop);
    switch (received.outcome) {
      case DeviceRequestReceiver::Outcome::closed: return;
      case DeviceRequestReceiver::Outcome::request: supervisor.serve(std::move(*received.request)); break;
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
