// The engine's pair of running sound streams: the microphone feeding the capture queue and the
// output device playing the mixer.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "audio-engine/detail/capture_queue.h"
#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

class AudioEngine;

// Dropping it stops both streams; no callback of theirs runs afterwards.
struct AudioStreams {
  std::unique_ptr<platform::sound::SoundStream> input;
  std::unique_ptr<platform::sound::SoundStream> output;
};

// Sets the engine's `input_alive` and `output_alive` once both streams run; each stream's
// failure clears its own flag. Fails with the first failure: "no_audio_device",
// "audio_device_disconnected", "microphone_format_unavailable", "output_format_unavailable" or
// the layer's own code.
Result<AudioStreams> open_audio_streams(AudioEngine& engine, platform::sound::SoundSystem& sound,
                                        const std::optional<std::string>& input,
                                        const std::optional<std::string>& output,
                                        std::shared_ptr<CaptureQueue> frames);

}  // namespace nubrel::audio_engine
