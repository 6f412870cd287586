// The engine's voice side over the room client's fake, with a thread pool for its tasks and the
// voice states it announces.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "audio-engine/session/room_connection.h"
#include "audio-engine/session/testing/voice_states.h"
#include "audio-engine/session/voice_room_engine.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/fake_room_client.h"

namespace nubrel::audio_engine::session::testing {

using namespace std::chrono_literals;
using platform::livekit::testing::FakeRoom;
using platform::livekit::testing::FakeRoomClient;

inline Uuid network_id(int n) {
  Uuid id{};
  id.data[0] = 0xaa;
  id.data[15] = static_cast<std::uint8_t>(n);
  return id;
}

// Not a test itself, so that tests against the local service can have one too.
class VoiceRig {
 public:
  VoiceRig() {
    rooms = std::make_shared<FakeRoomClient>(pool.get_executor());
    voice = std::make_shared<VoiceRoomEngine>();
    voice->engine = create_audio_engine();
    voice->sessions = std::make_shared<GuardedSessions>();
    voice->rooms = rooms;
    voice->executor = pool.get_executor();
    states.emplace(voice->engine->subscribe_voice_state());
  }

  ~VoiceRig() {
    shut_down();
    pool.join();
  }

  // Leaves every room and cancels what still runs, so that nothing reaches the test's state later.
  void shut_down() {
    run(disconnect_voice(voice));
    stop_voice_rooms(*voice);
  }

  template <class T>
  T run(Task<T> task) {
    return nubrel::testing::run_on_strand(pool.get_executor(), std::move(task));
  }
  void run(Task<void> task) {
    auto wrapped = [](Task<void> inner) -> Task<bool> {
      co_await std::move(inner);
      co_return true;
    };
    (void)run(wrapped(std::move(task)));
  }

  Status join(const Uuid& network, bool transmit = true) {
    return run(join_network_room(voice, network, "ws://127.0.0.1:7880", "token", transmit));
  }

  // Every attempt at a room has ended, within `limit`.
  bool attempts_ended(std::chrono::seconds limit = 10s) {
    return eventually(
        [&] {
          std::lock_guard lock(voice->attempts.lock);
          return voice->attempts.running.empty();
        },
        limit);
  }

  std::shared_ptr<FakeRoom> room(std::size_t index = 0) {
    auto all = rooms->rooms();
    return index < all.size() ? all[index] : nullptr;
  }

  // The next voice state, waiting at most 10 s.
  std::optional<settings::VoiceState> next_state() { return next_voice_state(*states, 10s); }

  // Every voice state already sent, without waiting.
  std::vector<settings::VoiceState> drain_states() { return drain_voice_states(*states); }

  static bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  bool has_session(const Uuid& network) {
    std::lock_guard lock(voice->sessions->lock);
    return voice->sessions->sessions.contains(network);
  }

  std::optional<VoiceSession> session_copy(const Uuid& network) {
    std::lock_guard lock(voice->sessions->lock);
    const auto found = voice->sessions->sessions.find(network);
    if (found == voice->sessions->sessions.end()) return std::nullopt;
    VoiceSession copy{found->second.microphone, found->second.room, std::nullopt};
    return copy;
  }

  bool has_bus(const Uuid& network) {
    std::lock_guard lock(voice->engine->mixer()->lock);
    return voice->engine->mixer()->mixer.bus_settings(network).has_value();
  }

  boost::asio::thread_pool pool{2};
  std::shared_ptr<FakeRoomClient> rooms;
  std::shared_ptr<VoiceRoomEngine> voice;
  std::optional<VoiceStates> states;
};

class VoiceFixture : public ::testing::Test, public VoiceRig {};

}  // namespace nubrel::audio_engine::session::testing
