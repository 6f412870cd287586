#include "audio-engine/voice_sessions.h"

namespace nubrel::audio_engine {

bool can_transmit_on(const AudioEngine& engine, GuardedSessions& sessions, const Uuid& network) {
  {
    std::lock_guard lock(sessions.lock);
    const auto it = sessions.sessions.find(network);
    if (it == sessions.sessions.end() || !it->second.microphone.source) return false;
  }
  return engine.input_alive.load(std::memory_order_relaxed) && !engine.microphone_muted();
}

}  // namespace nubrel::audio_engine
