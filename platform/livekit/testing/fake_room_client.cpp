#include "platform/livekit/testing/fake_room_client.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/livekit/room_url.h"

namespace nubrel::platform::livekit::testing {

namespace {

// A hung peer: the call ends only when its task is cancelled.
Task<void> wait_until_cancelled() {
  boost::asio::steady_timer never(co_await boost::asio::this_coro::executor, std::chrono::hours(24));
  auto [failure] = co_await never.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable_t<Executor>{}));
  (void)failure;
}

}  // namespace

Task<Status> FakeAudioSource::capture_frame(AudioFrame frame) {
  std::lock_guard lock(mutex_);
  if (failure_) co_return *failure_;
  captured_.push_back(std::move(frame));
  co_return Status{};
}

std::vector<AudioFrame> FakeAudioSource::captured() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

void FakeAudioSource::fail_captures_with(std::optional<ErrorCode> failure) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

std::string FakeLocalAudioTrack::sid() const {
  std::lock_guard lock(mutex_);
  return sid_;
}

void FakeLocalAudioTrack::set_sid(std::string sid) {
  std::lock_guard lock(mutex_);
  sid_ = std::move(sid);
}

bool FakeLocalAudioTrack::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

Status FakeLocalAudioTrack::set_muted(bool muted) {
  std::lock_guard lock(mutex_);
  if (muted_ != muted) {
    muted_ = muted;
    mute_changes_.push_back(muted);
  }
  return {};
}

std::vector<bool> FakeLocalAudioTrack::mute_changes() const {
  std::lock_guard lock(mutex_);
  return mute_changes_;
}

Result<std::shared_ptr<RemoteAudioStream>> FakeRemoteAudioTrack::open_stream(int sample_rate, int channels) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(sample_rate, channels);
  return std::shared_ptr<RemoteAudioStream>(stream);
}

std::vector<std::pair<int, int>> FakeRemoteAudioTrack::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

ConnectionState FakeRoom::connection_state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

Task<Status> FakeRoom::disconnect() {
  bool hang = false;
  {
    std::lock_guard lock(mutex_);
    ++disconnect_calls_;
    hang = disconnect_hang_;
  }
  if (hang) {
    co_await wait_until_cancelled();
    co_return error(errc::cancelled);
  }
  {
    std::lock_guard lock(mutex_);
    state_ = ConnectionState::disconnected;
  }
  events_.close();
  co_return Status{};
}

void FakeRoom::hang_disconnects() {
  std::lock_guard lock(mutex_);
  disconnect_hang_ = true;
}

Task<Result<LocalPublication>> FakeRoom::publish_track(std::shared_ptr<LocalAudioTrack> track,
                                                       PublishOptions options) {
  std::lock_guard lock(mutex_);
  publish_calls_.push_back({track, options});
  if (publish_failure_) co_return *publish_failure_;
  LocalPublication publication{"TR_fake" + std::to_string(next_sid_++), track->name(), options.source,
                               track->muted()};
  if (auto* fake = dynamic_cast<FakeLocalAudioTrack*>(track.get())) fake->set_sid(publication.track_sid);
  publications_.push_back(publication);
  co_return publication;
}

std::vector<LocalPublication> FakeRoom::local_publications() const {
  std::lock_guard lock(mutex_);
  return publications_;
}

std::vector<Participant> FakeRoom::remote_participants() const {
  std::lock_guard lock(mutex_);
  return remote_;
}

Task<Result<SessionStats>> FakeRoom::session_stats() {
  bool hang = false;
  {
    std::lock_guard lock(mutex_);
    ++stats_calls_;
    hang = stats_hang_;
  }
  if (hang) {
    co_await wait_until_cancelled();
    co_return error(errc::cancelled);
  }
  std::lock_guard lock(mutex_);
  co_return stats_;
}

void FakeRoom::hang_stats() {
  std::lock_guard lock(mutex_);
  stats_hang_ = true;
}

void FakeRoom::push_event(RoomEvent event) {
  {
    std::lock_guard lock(mutex_);
    if (const auto* changed = std::get_if<events::ConnectionStateChanged>(&event)) state_ = changed->state;
    if (std::holds_alternative<events::Reconnecting>(event)) state_ = ConnectionState::reconnecting;
    if (std::holds_alternative<events::Reconnected>(event)) state_ = ConnectionState::connected;
    if (std::holds_alternative<events::Disconnected>(event)) state_ = ConnectionState::disconnected;
  }
  const bool last = std::holds_alternative<events::Disconnected>(event);
  events_.push(std::move(event));
  if (last) events_.close();
}

void FakeRoom::set_connection_state(ConnectionState state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

void FakeRoom::set_remote_participants(std::vector<Participant> participants) {
  std::lock_guard lock(mutex_);
  remote_ = std::move(participants);
}

void FakeRoom::set_stats(Result<SessionStats> stats) {
  std::lock_guard lock(mutex_);
  stats_ = std::move(stats);
}

void FakeRoom::fail_publications_with(std::optional<ErrorCode> failure) {
  std::lock_guard lock(mutex_);
  publish_failure_ = std::move(failure);
}

void FakeRoom::remove_publication(const std::string& track_sid) {
  std::lock_guard lock(mutex_);
  std::erase_if(publications_, [&](const LocalPublication& p) { return p.track_sid == track_sid; });
}

std::vector<PublishCall> FakeRoom::publish_calls() const {
  std::lock_guard lock(mutex_);
  return publish_calls_;
}

int FakeRoom::disconnect_calls() const {
  std::lock_guard lock(mutex_);
  return disconnect_calls_;
}

int FakeRoom::stats_calls() const {
  std::lock_guard lock(mutex_);
  return stats_calls_;
}

Task<Result<std::shared_ptr<Room>>> FakeRoomClient::connect(std::string url, std::string token,
                                                            RoomOptions options) {
  std::chrono::steady_clock::duration delay{};
  {
    std::lock_guard lock(mutex_);
    ++connect_calls_;
    delay = connect_delay_;
  }
  if (delay > std::chrono::steady_clock::duration::zero()) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, delay);
    auto [failure] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable_t<Executor>{}));
    if (failure) {
      std::lock_guard lock(mutex_);
      ++abandoned_connects_;
      co_return error(errc::cancelled);
    }
  }
  std::lock_guard lock(mutex_);
  if (auto allowed = check_room_url(url); !allowed.ok()) co_return allowed.error();
  if (connect_failure_) co_return *connect_failure_;
  auto room = std::make_shared<FakeRoom>(executor_, std::move(url), std::move(token), options,
                                         Participant{"local", "Local"});
  if (publish_failure_) room->fail_publications_with(publish_failure_);
  rooms_.push_back(room);
  co_return std::shared_ptr<Room>(room);
}

Result<std::shared_ptr<AudioSource>> FakeRoomClient::create_audio_source(AudioSourceOptions options) {
  std::lock_guard lock(mutex_);
  auto source = std::make_shared<FakeAudioSource>(options);
  sources_.push_back(source);
  return std::shared_ptr<AudioSource>(source);
}

Result<std::shared_ptr<LocalAudioTrack>> FakeRoomClient::create_audio_track(std::string name,
                                                                            std::shared_ptr<AudioSource> source) {
  std::lock_guard lock(mutex_);
  auto track = std::make_shared<FakeLocalAudioTrack>(std::move(name), std::move(source));
  tracks_.push_back(track);
  return std::shared_ptr<LocalAudioTrack>(track);
}

void FakeRoomClient::fail_connects_with(std::optional<ErrorCode> failure) {
  std::lock_guard lock(mutex_);
  connect_failure_ = std::move(failure);
}

std::vector<std::shared_ptr<FakeRoom>> FakeRoomClient::rooms() const {
  std::lock_guard lock(mutex_);
  return rooms_;
}

std::vector<std::shared_ptr<FakeAudioSource>> FakeRoomClient::sources() const {
  std::lock_guard lock(mutex_);
  return sources_;
}

std::vector<std::shared_ptr<FakeLocalAudioTrack>> FakeRoomClient::tracks() const {
  std::lock_guard lock(mutex_);
  return tracks_;
}

void FakeRoomClient::delay_connects(std::chrono::steady_clock::duration delay) {
  std::lock_guard lock(mutex_);
  connect_delay_ = delay;
}

void FakeRoomClient::fail_publications_in_new_rooms_with(std::optional<ErrorCode> failure) {
  std::lock_guard lock(mutex_);
  publish_failure_ = std::move(failure);
}

int FakeRoomClient::abandoned_connects() const {
  std::lock_guard lock(mutex_);
  return abandoned_connects_;
}

int FakeRoomClient::connect_calls() const {
  std::lock_guard lock(mutex_);
  return connect_calls_;
}

}  // namespace nubrel::platform::livekit::testing
