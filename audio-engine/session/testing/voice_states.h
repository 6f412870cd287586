// Reading the engine's voice states from a test thread.
#pragma once

#include <chrono>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "base/broadcast.h"
#include "settings/event_records.h"

namespace nubrel::audio_engine::session::testing {

using VoiceStates = BroadcastReceiver<settings::VoiceState>;

// Every voice state already sent, without waiting; lag notices are skipped.
inline std::vector<settings::VoiceState> drain_voice_states(VoiceStates& states) {
  std::vector<settings::VoiceState> out;
  while (auto item = states.try_recv()) {
    if (std::holds_alternative<BroadcastClosed>(*item)) break;
    if (auto* state = std::get_if<settings::VoiceState>(&*item)) out.push_back(std::move(*state));
  }
  return out;
}

// The next voice state, waiting at most `limit`.
inline std::optional<settings::VoiceState> next_voice_state(VoiceStates& states,
                                                            std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    while (auto item = states.try_recv()) {
      if (std::holds_alternative<BroadcastClosed>(*item)) return std::nullopt;
      if (auto* state = std::get_if<settings::VoiceState>(&*item)) return std::move(*state);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace nubrel::audio_engine::session::testing
