#include "audio-engine/detail/audio_streams.h"

#include "audio-engine/detail/audio_devices.h"
#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/input_callback.h"
#include "audio-engine/detail/output_callback.h"
#include "audio-engine/detail/stream_config.h"

namespace nubrel::audio_engine {
namespace {

// A stream's failure may be reported while the pair is still starting, before its alive flag is
// set; `failed` keeps that report from being overwritten.
struct StreamHealth {
  std::atomic<bool>& alive;
  std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);

  platform::sound::ErrorCallback error_callback() const {
    return [&alive = alive, failed = failed](const ErrorCode&) { mark_stream_dead(alive, *failed); };
  }
  void mark_started() const {
    alive = true;
    if (*failed) alive = false;
  }
  static void mark_stream_dead(std::atomic<bool>& alive, std::atomic<bool>& failed) {
    failed = true;
    alive = false;
  }
};

// The callback converts from the stream's sample format itself.
Result<std::unique_ptr<platform::sound::SoundStream>> build_input_stream(platform::sound::SoundSystem& sound,
                                                              const platform::sound::Device& device,
                                                              const platform::sound::StreamConfig& config,
                                                              std::shared_ptr<CaptureQueue> frames,
                                                              AudioEngine& engine,
                                                              const StreamHealth& health) {
  auto state = std::make_shared<InputCallbackState>(static_cast<int>(config.rate), config.channels,
                                                    std::move(frames), engine.dropped_frames,
                                                    engine.input_peak);
  auto on_data = [state](platform::sound::InputSamples samples) { input_data_callback(*state, samples); };
  return sound.open_input(device.name, config, std::move(on_data), health.error_callback());
}

// The renderer converts to the stream's sample format itself.
Result<std::unique_ptr<platform::sound::SoundStream>> build_output_stream(platform::sound::SoundSystem& sound,
                                                               const platform::sound::Device& device,
                                                               const platform::sound::StreamConfig& config,
                                                               AudioEngine& engine,
                                                               const StreamHealth& health) {
  return sound.open_output(device.name, config,
                           make_output_callback(engine.mixer(), config.channels, config.rate),
                           health.error_callback());
}

Result<std::unique_ptr<platform::sound::SoundStream>> start_input_stream(
    AudioEngine& engine, platform::sound::SoundSystem& sound,
    const std::optional<std::string>& name, std::shared_ptr<CaptureQueue> frames) {
  NUBREL_TRY(auto microphone, find_audio_device(sound, platform::sound::Direction::input, name));
  NUBREL_TRY(auto config, choose_stream_config(microphone));
  StreamHealth health{engine.input_alive};
  NUBREL_TRY(auto stream, build_input_stream(sound, microphone, config, std::move(frames), engine, health));
  NUBREL_TRY_STATUS(stream->start());
  health.mark_started();
  return stream;
}

Result<std::unique_ptr<platform::sound::SoundStream>> start_output_stream(
    AudioEngine& engine, platform::sound::SoundSystem& sound,
    const std::optional<std::string>& name) {
  NUBREL_TRY(auto speaker, find_audio_device(sound, platform::sound::Direction::output, name));
  NUBREL_TRY(auto config, choose_stream_config(speaker));
  StreamHealth health{engine.output_alive};
  NUBREL_TRY(auto stream, build_output_stream(sound, speaker, config, engine, health));
  NUBREL_TRY_STATUS(stream->start());
  health.mark_started();
  return stream;
}

}  // namespace

Result<std::unique_ptr<platform::sound::SoundStream>> open_input_stream(
    AudioEngine& engine, platform::sound::SoundSystem& sound,
    const std::optional<std::string>& name, std::shared_ptr<CaptureQueue> frames) {
  engine.dropped_frames = 0;
  auto opened = start_input_stream(engine, sound, name, std::move(frames));
  if (!opened.ok()) engine.input_alive = false;
  return opened;
}

Result<std::unique_ptr<platform::sound::SoundStream>> open_output_stream(
    AudioEngine& engine, platform::sound::SoundSystem& sound,
    const std::optional<std::string>& name) {
  auto opened = start_output_stream(engine, sound, name);
  if (!opened.ok()) engine.output_alive = false;
  return opened;
}

}  // namespace nubrel::audio_engine
