// A recording fake of the room client for the unit tests of the voice session and the radio:
// it records every call, and a test drives each room's events and each remote stream's frames.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/livekit/detail/async_queue.h"
#include "platform/livekit/room_client.h"

namespace nubrel::platform::livekit::testing {

class FakeAudioSource final : public AudioSource {
 public:
  explicit FakeAudioSource(AudioSourceOptions options) : options(options) {}
  Task<Status> capture_frame(AudioFrame frame) override;
  std::vector<AudioFrame> captured() const;
  // The answer of every later capture.
  void fail_captures_with(std::optional<ErrorCode> failure);

  const AudioSourceOptions options;

 private:
  mutable std::mutex mutex_;
  std::vector<AudioFrame> captured_;
  std::optional<ErrorCode> failure_;
};

class FakeLocalAudioTrack final : public LocalAudioTrack {
 public:
  FakeLocalAudioTrack(std::string name, std::shared_ptr<AudioSource> source)
      : source(std::move(source)), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  std::string sid() const override;
  bool muted() const override;
  Status set_muted(bool muted) override;
  // Every change of the muted state, in order.
  std::vector<bool> mute_changes() const;
  void set_sid(std::string sid);

  const std::shared_ptr<AudioSource> source;

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::string sid_;
  bool muted_ = false;
  std::vector<bool> mute_changes_;
};

class FakeRemoteAudioStream final : public RemoteAudioStream {
 public:
  explicit FakeRemoteAudioStream(const Executor& executor) : frames_(executor, 1024) {}
  Task<Result<AudioFrame>> next_frame() override { return frames_.next("audio_stream_ended"); }
  void push_frame(AudioFrame frame) { frames_.push(std::move(frame)); }
  void end() { frames_.close(); }

 private:
  detail::AsyncQueue<AudioFrame> frames_;
};

class FakeRemoteAudioTrack final : public RemoteAudioTrack {
 public:
  FakeRemoteAudioTrack(const Executor& executor, std::string sid)
      : stream(std::make_shared<FakeRemoteAudioStream>(executor)), sid_(std::move(sid)) {}
  const std::string& sid() const override { return sid_; }
  Result<std::shared_ptr<RemoteAudioStream>> open_stream(int sample_rate, int channels) override;
  // The (rate, channels) of every open_stream call.
  std::vector<std::pair<int, int>> opened() const;

  const std::shared_ptr<FakeRemoteAudioStream> stream;

 private:
  std::string sid_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> opened_;
};

struct PublishCall {
  std::shared_ptr<LocalAudioTrack> track;
  PublishOptions options;
};

class FakeRoom final : public Room {
 public:
  FakeRoom(const Executor& executor, std::string url, std::string token, RoomOptions options,
           Participant local)
      : url(std::move(url)), token(std::move(token)), options(options), local_(std::move(local)),
        events_(executor, 4096) {}

  ConnectionState connection_state() const override;
  Task<Result<RoomEvent>> next_event() override { return events_.next("room_events_ended"); }
  Result<std::optional<RoomEvent>> poll_event() override { return events_.poll("room_events_ended"); }
  Task<Status> disconnect() override;
  const Participant& local_participant() const override { return local_; }
  Task<Result<LocalPublication>> publish_track(std::shared_ptr<LocalAudioTrack> track,
                                               PublishOptions options) override;
  std::vector<LocalPublication> local_publications() const override;
  std::vector<Participant> remote_participants() const override;
  Task<Result<SessionStats>> session_stats() override;

  // Driving the room.
  void push_event(RoomEvent event);
  void end_events() { events_.close(); }
  void set_connection_state(ConnectionState state);
  void set_remote_participants(std::vector<Participant> participants);
  void set_stats(Result<SessionStats> stats);
  // Later statistics requests never answer; they end only when cancelled.
  void hang_stats();
  // Later closes never answer, as with a peer that stopped answering; they end only when cancelled.
  void hang_disconnects();
  void fail_publications_with(std::optional<ErrorCode> failure);
  void remove_publication(const std::string& track_sid);

  // What the room was asked.
  std::vector<PublishCall> publish_calls() const;
  int disconnect_calls() const;
  int stats_calls() const;

  const std::string url;
  const std::string token;
  const RoomOptions options;

 private:
  Participant local_;
  detail::AsyncQueue<RoomEvent> events_;
  mutable std::mutex mutex_;
  ConnectionState state_ = ConnectionState::connected;
  std::vector<Participant> remote_;
  std::vector<LocalPublication> publications_;
  std::vector<PublishCall> publish_calls_;
  std::optional<ErrorCode> publish_failure_;
  Result<SessionStats> stats_ = SessionStats{};
  int disconnect_calls_ = 0;
  int stats_calls_ = 0;
  bool stats_hang_ = false;
  bool disconnect_hang_ = false;
  int next_sid_ = 1;
};

class FakeRoomClient final : public RoomClient {
 public:
  explicit FakeRoomClient(Executor executor) : executor_(std::move(executor)) {}

  Task<Result<std::shared_ptr<Room>>> connect(std::string url, std::string token,
                                              RoomOptions options = {}) override;
  Result<std::shared_ptr<AudioSource>> create_audio_source(AudioSourceOptions options) override;
  Result<std::shared_ptr<LocalAudioTrack>> create_audio_track(std::string name,
                                                              std::shared_ptr<AudioSource> source) override;

  // The answer of the next connects; success when none is set.
  void fail_connects_with(std::optional<ErrorCode> failure);
  // Later connects answer only after `delay` (hours for one that hangs); a caller that gives up
  // first gets no room, and the count of those is kept.
  void delay_connects(std::chrono::steady_clock::duration delay);
  int abandoned_connects() const;
  // Rooms connected from now on refuse publications with `failure`.
  void fail_publications_in_new_rooms_with(std::optional<ErrorCode> failure);

  // Every room connected, in order (refused connects make none).
  std::vector<std::shared_ptr<FakeRoom>> rooms() const;
  std::vector<std::shared_ptr<FakeAudioSource>> sources() const;
  std::vector<std::shared_ptr<FakeLocalAudioTrack>> tracks() const;
  int connect_calls() const;

 private:
  Executor executor_;
  mutable std::mutex mutex_;
  std::optional<ErrorCode> connect_failure_;
  std::vector<std::shared_ptr<FakeRoom>> rooms_;
  std::vector<std::shared_ptr<FakeAudioSource>> sources_;
  std::vector<std::shared_ptr<FakeLocalAudioTrack>> tracks_;
  int connect_calls_ = 0;
  int abandoned_connects_ = 0;
  std::optional<ErrorCode> publish_failure_;
  std::chrono::steady_clock::duration connect_delay_{};
};

}  // namespace nubrel::platform::livekit::testing
