// The real audio engine behind the application core: the engine with its sound system, device
// thread and capture threads, the port set-up and the tasks use, and the engine's commands.
#pragma once

#include <memory>

#include "app/audio_engine_adapter.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "audio-engine/audio_engine.h"
#include "audio-engine/device_requests.h"
#include "audio-engine/voice_sessions.h"
#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::app {

// Lives for the whole process: the device thread ends only when its request sender is gone.
struct AudioWiring {
  std::shared_ptr<audio_engine::AudioEngine> engine;
  std::shared_ptr<platform::sound::SoundSystem> sound;
  audio_engine::DeviceRequestSender device_requests;
  std::shared_ptr<audio_engine::GuardedSessions> sessions;
  std::shared_ptr<AudioEngineAdapter> adapter;
};

// Frames reach the voice rooms on `executor`. When the sound layer cannot start, the engine runs
// without devices, so its commands answer as for unplugged ones, and says so on standard error.
std::shared_ptr<AudioWiring> start_audio_engine(boost::asio::any_io_executor executor);

// The real engine's port, kept in `audio`.
std::shared_ptr<AudioEnginePort> construct_audio_engine(boost::asio::any_io_executor executor,
                                                        std::shared_ptr<AudioWiring>& audio);

// audio_devices, configure_audio, preview_dsp, diagnostics, capture_meter, microphone_test and
// connection_quality, with the "Dsp" record they read.
Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<AudioWiring> audio,
                                      std::shared_ptr<Native> native, boost::asio::any_io_executor blocking);

}  // namespace nubrel::app
