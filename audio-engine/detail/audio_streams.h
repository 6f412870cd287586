// The engine's running sound streams: the microphone feeding the capture queue and the output
// device playing the mixer.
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

// Each stream runs on its own: an unplugged microphone leaves the output playing, and the reverse.
// Dropping a stream stops it; no callback of it runs afterwards.
struct AudioStreams {
  std::unique_ptr<platform::sound::SoundStream> input;
  std::unique_ptr<platform::sound::SoundStream> output;
};

// Clears the dropped-frame count, then opens and starts the named or default microphone into the
// capture queue and sets `input_alive`, which the stream's failure, or this one's, clears. Fails
// with "no_audio_device", "audio_device_disconnected", "microphone_format_unavailable" or the
// layer's own code.
Result<std::unique_ptr<platform::sound::SoundStream>> open_input_stream(AudioEngine& engine,
                                                                      platform::sound::SoundSystem& sound,
                                                                      const std::optional<std::string>& name,
                                                                      std::shared_ptr<CaptureQueue> frames);

// The same for the output device playing the mixer, with `output_alive`; its format failure is
// "output_format_unavailable".
Result<std::unique_ptr<platform::sound::SoundStream>> open_output_stream(AudioEngine& engine,
                                                                       platform::sound::SoundSystem& sound,
                                                                       const std::optional<std::string>& name);

}  // namespace nubrel::audio_engine
