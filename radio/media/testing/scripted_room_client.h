// The recording fake room client with the faults no real server shows on demand: a connect or a
// publication that never completes, a source that stops taking frames, and a hook at every
// frame taken (to change the room in the middle of a broadcast).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/timeout.h"
#include "platform/livekit/testing/fake_room_client.h"

namespace nubrel::radio::media::testing {

namespace livekit = platform::livekit;

// Waits until cancelled.
inline boost::asio::awaitable<void> hang() { co_await sleep_for(std::chrono::hours(1)); }

struct Script {
  bool hang_connect = false;
  bool hang_publish = false;
  bool hang_disconnect = false;
  // Frames from this index on are never taken.
  std::optional<int> hang_capture_from;
  // Runs after each frame taken, with its index.
  std::function<void(livekit::testing::FakeRoom&, int)> on_capture;
  // How many publications are hanging now or have hung.
  std::atomic<int> hung_publications{0};
  std::atomic<int> disconnects{0};
};

class ScriptedSource final : public livekit::AudioSource {
 public:
  ScriptedSource(std::shared_ptr<livekit::AudioSource> fake, const Script& script,
                 std::function<std::shared_ptr<livekit::testing::FakeRoom>()> room)
      : fake_(std::move(fake)), script_(script), room_(std::move(room)) {}

  livekit::Task<Status> capture_frame(livekit::AudioFrame frame) override {
    const int index = captures_++;
    if (script_.hang_capture_from && index >= *script_.hang_capture_from) co_await hang();
    Status taken = co_await fake_->capture_frame(std::move(frame));
    if (script_.on_capture) script_.on_capture(*room_(), index);
    co_return taken;
  }

 private:
  std::shared_ptr<livekit::AudioSource> fake_;
  const Script& script_;
  std::function<std::shared_ptr<livekit::testing::FakeRoom>()> room_;
  std::atomic<int> captures_{0};
};

class ScriptedRoom final : public livekit::Room {
 public:
  ScriptedRoom(std::shared_ptr<livekit::Room> fake, Script& script) : fake_(std::move(fake)), script_(script) {}

  livekit::ConnectionState connection_state() const override { return fake_->connection_state(); }
  livekit::Task<Result<livekit::RoomEvent>> next_event() override { return fake_->next_event(); }
  Result<std::optional<livekit::RoomEvent>> poll_event() override { return fake_->poll_event(); }
  livekit::Task<Status> disconnect() override {
    ++script_.disconnects;
    if (script_.hang_disconnect) co_await hang();
    co_return co_await fake_->disconnect();
  }
  const livekit::Participant& local_participant() const override { return fake_->local_participant(); }
  livekit::Task<Result<livekit::LocalPublication>> publish_track(std::shared_ptr<livekit::LocalAudioTrack> track,
                                                                 livekit::PublishOptions options) override {
    if (script_.hang_publish) {
      ++script_.hung_publications;
      co_await hang();
    }
    co_return co_await fake_->publish_track(std::move(track), std::move(options));
  }
  std::vector<livekit::LocalPublication> local_publications() const override { return fake_->local_publications(); }
  std::vector<livekit::Participant> remote_participants() const override { return fake_->remote_participants(); }
  livekit::Task<Result<livekit::SessionStats>> session_stats() override { return fake_->session_stats(); }


 private:
  std::shared_ptr<livekit::Room> fake_;
  Script& script_;
};

class ScriptedRoomClient final : public livekit::RoomClient {
 public:
  explicit ScriptedRoomClient(livekit::Executor executor) : fake(std::move(executor)) {}

  livekit::Task<Result<std::shared_ptr<livekit::Room>>> connect(std::string url, std::string token,
                                                                livekit::RoomOptions options = {}) override {
    ++connects;
    if (script.hang_connect) co_await hang();
    auto room = co_await fake.connect(std::move(url), std::move(token), options);
    if (!room.ok()) co_return room.error();
    co_return std::shared_ptr<livekit::Room>(std::make_shared<ScriptedRoom>(*room, script));
  }
  Result<std::shared_ptr<livekit::AudioSource>> create_audio_source(livekit::AudioSourceOptions options) override {
    auto source = fake.create_audio_source(options);
    if (!source.ok()) return source.error();
    return std::shared_ptr<livekit::AudioSource>(
        std::make_shared<ScriptedSource>(*source, script, [this] { return fake.rooms().back(); }));
  }
  Result<std::shared_ptr<livekit::LocalAudioTrack>> create_audio_track(
      std::string name, std::shared_ptr<livekit::AudioSource> source) override {
    return fake.create_audio_track(std::move(name), std::move(source));
  }

  livekit::testing::FakeRoomClient fake;
  Script script;
  std::atomic<int> connects{0};
};

}  // namespace nubrel::radio::media::testing
