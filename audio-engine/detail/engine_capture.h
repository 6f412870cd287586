// Runs the capture task and the microphone-track gate against the engine and its voice sessions.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/capture_pump.h"
#include "audio-engine/detail/capture_queue.h"
#include "audio-engine/detail/voice_sessions.h"
#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine {

using DenoiserFactory = std::function<std::unique_ptr<NoiseSuppressor>()>;

// Each is stopped and joined when it goes.
struct CaptureThreads {
  std::jthread pump;
  std::jthread gate;
};

// The denoiser is made on the pump's thread as it starts. Neither thread keeps the engine alive:
// the pump ends at the first frame after the engine is gone (or when the queue closes), the gate
// when the engine's transmit-state broadcast closes; both end on a stop. The pump hands frames to
// the rooms' sources through a microphone lane on `executor` and never waits for them.
CaptureThreads start_engine_capture(const std::shared_ptr<AudioEngine>& engine,
                                    std::shared_ptr<GuardedSessions> sessions,
                                    std::shared_ptr<CaptureQueue> queue,
                                    platform::livekit::Executor executor, DenoiserFactory make_denoiser);

}  // namespace nubrel::audio_engine
