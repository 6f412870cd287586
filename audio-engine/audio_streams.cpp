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

}  // namespace

Result<AudioStreams> open_audio_streams(AudioEngine& engine, platform::sound::SoundSystem& sound,
                                        const std::optional<std::string>& input,
                                        const std::optional<std::string>& output,
                                        std::shared_ptr<CaptureQueue> frames) {
  engine.input_alive = false;
  engine.output_alive = false;
  engine.dropped_frames = 0;
  NUBREL_TRY(auto microphone, find_audio_device(sound, platform::sound::Direction::input, input));
  NUBREL_TRY(auto speaker, find_audio_device(sound, platform::sound::Direction::output, output));
  NUBREL_TRY(auto input_config, choose_stream_config(microphone));
  NUBREL_TRY(auto output_config, choose_stream_config(speaker));

  StreamHealth input_health{engine.input_alive};
  StreamHealth output_health{engine.output_alive};
  AudioStreams streams;
  NUBREL_TRY(streams.input, build_input_stream(sound, microphone, input_config, std::move(frames),
                                               engine, input_health));
  NUBREL_TRY(streams.output, build_output_stream(sound, speaker, output_config, engine, output_health));
  NUBREL_TRY_STATUS(streams.input->start());
  NUBREL_TRY_STATUS(streams.output->start());
  input_health.mark_started();
  output_health.mark_started();
  return streams;
}

}  // namespace nubrel::audio_engine
