#include <cstdio>

#include <boost/asio/post.hpp>

#include "platform/livekit/detail/ffi_call.h"
#include "platform/livekit/detail/ffi_objects.h"
#include "platform/livekit/detail/stats_from_proto.h"
#include "platform/livekit/redact.h"
#include "base/unicode_text.h"

namespace nubrel::platform::livekit::detail {
namespace {

// Room events are rare; the limit only guards against a reader that stopped reading.
constexpr std::size_t event_queue_limit = 4096;

// Other members' names are shown in the speaker lists.
std::string shown_name(const std::string& name) { return strip_controls_and_bidi_overrides(name); }

ConnectionState from_proto(proto::ConnectionState state) {
  switch (state) {
    case proto::CONN_CONNECTED: return ConnectionState::connected;
    case proto::CONN_RECONNECTING: return ConnectionState::reconnecting;
    default: return ConnectionState::disconnected;
  }
}

TrackKind from_proto(proto::TrackKind kind) {
  switch (kind) {
    case proto::KIND_AUDIO: return TrackKind::audio;
    case proto::KIND_VIDEO: return TrackKind::video;
    default: return TrackKind::unknown;
  }
}

TrackSource from_proto(proto::TrackSource source) {
  switch (source) {
    case proto::SOURCE_CAMERA: return TrackSource::camera;
    case proto::SOURCE_MICROPHONE: return TrackSource::microphone;
    case proto::SOURCE_SCREENSHARE: return TrackSource::screen_share;
    case proto::SOURCE_SCREENSHARE_AUDIO: return TrackSource::screen_share_audio;
    default: return TrackSource::unknown;
  }
}

proto::TrackSource to_proto(TrackSource source) {
  switch (source) {
    case TrackSource::camera: return proto::SOURCE_CAMERA;
    case TrackSource::microphone: return proto::SOURCE_MICROPHONE;
    case TrackSource::screen_share: return proto::SOURCE_SCREENSHARE;
    case TrackSource::screen_share_audio: return proto::SOURCE_SCREENSHARE_AUDIO;
    case TrackSource::unknown: break;
  }
  return proto::SOURCE_UNKNOWN;
}

std::string reason_name(proto::DisconnectReason reason) {
  std::string name = proto::DisconnectReason_Name(reason);
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

FfiRoom::FfiRoom(FfiLibrary& library, Executor executor, proto::ConnectCallback::Result& connected)
    : library_(library),
      executor_(executor),
      strand_(boost::asio::make_strand(executor)),
      handle_(take_handle(*connected.mutable_room()->mutable_handle())),
      local_handle_(take_handle(*connected.mutable_local_participant()->mutable_handle())),
      local_{connected.local_participant().info().identity(), connected.local_participant().info().name()},
      events_(executor, event_queue_limit) {
  for (const auto& remote : connected.participants())
    remote_names_[remote.participant().info().identity()] = shown_name(remote.participant().info().name());
}

FfiRoom::~FfiRoom() {
  library_.unroute_handle(handle_.id());
  events_.close();
  // Releasing the handle alone would leave the participant in the room until the server times
  // it out; the library finishes this disconnection on its own.
  if (state_ != ConnectionState::disconnected) {
    proto::FfiRequest request;
    request.mutable_disconnect()->set_room_handle(handle_.id());
    request.mutable_disconnect()->set_reason(proto::CLIENT_INITIATED);
    request.mutable_disconnect()->set_request_async_id(library_.next_async_id());
    (void)library_.request(request);
  }
}

void FfiRoom::start() {
  library_.route_handle(handle_.id(), [weak = weak_from_this(), strand = strand_](std::shared_ptr<OwnedEvent> event) {
    boost::asio::post(strand, [weak, event = std::move(event)] {
      if (auto self = weak.lock()) self->deliver(*event);
    });
  });
  proto::FfiRequest ready;
  ready.mutable_ready_for_room_event()->set_room_handle(handle_.id());
  (void)library_.request(ready);
}

void FfiRoom::deliver(OwnedEvent& owned) {
  auto& event = *owned.event().mutable_room_event();
  if (event.has_eos()) {
    events_.close();
    return;
  }
  if (auto translated = translate(event)) {
    events_.push(std::move(*translated));
    if (std::holds_alternative<events::Disconnected>(*translated)) events_.close();
  }
}

Participant FfiRoom::participant(const std::string& identity) const {
  std::lock_guard lock(mutex_);
  auto found = remote_names_.find(identity);
  return {identity, found != remote_names_.end() ? found->second : std::string()};
}

std::optional<RoomEvent> FfiRoom::translate(proto::RoomEvent& event) {
  switch (event.message_case()) {
    case proto::RoomEvent::kParticipantConnected: {
      const auto& info = event.participant_connected().info().info();
      std::lock_guard lock(mutex_);
      auto& name = remote_names_[info.identity()] = shown_name(info.name());
      return events::ParticipantJoined{{info.identity(), name}};
    }
    case proto::RoomEvent::kParticipantDisconnected: {
      const auto& identity = event.participant_disconnected().participant_identity();
      std::lock_guard lock(mutex_);
      remote_names_.erase(identity);
      return events::ParticipantLeft{identity};
    }
    case proto::RoomEvent::kParticipantNameChanged: {
      std::lock_guard lock(mutex_);
      const auto& changed = event.participant_name_changed();
      if (auto found = remote_names_.find(changed.participant_identity()); found != remote_names_.end())
        found->second = shown_name(changed.name());
      return std::nullopt;
    }
    case proto::RoomEvent::kTrackSubscribed: {
      auto& subscribed = *event.mutable_track_subscribed();
      const auto& info = subscribed.track().info();
      events::TrackSubscribed out{participant(subscribed.participant_identity()), info.sid(),
                                  from_proto(info.kind()), nullptr};
      if (out.kind == TrackKind::audio)
        out.audio = std::make_shared<FfiRemoteAudioTrack>(
            library_, executor_, take_handle(*subscribed.mutable_track()->mutable_handle()), info.sid());
      return out;
    }
    case proto::RoomEvent::kTrackUnsubscribed:
      return events::TrackUnsubscribed{event.track_unsubscribed().participant_identity(),
                                       event.track_unsubscribed().track_sid()};
    case proto::RoomEvent::kTrackUnpublished:
      return events::TrackUnpublished{event.track_unpublished().participant_identity(),
                                      event.track_unpublished().publication_sid()};
    case proto::RoomEvent::kLocalTrackPublished:
      return events::LocalTrackPublished{event.local_track_published().track_sid()};
    case proto::RoomEvent::kLocalTrackSubscribed: {
      const auto& sid = event.local_track_subscribed().track_sid();
      std::shared_ptr<FfiLocalAudioTrack> track;
      {
        std::lock_guard lock(mutex_);
        if (auto found = local_tracks_.find(sid); found != local_tracks_.end()) {
          track = found->second.lock();
        } else {
          subscribed_early_.insert(sid);
        }
      }
      if (track) track->subscribed();
      return std::nullopt;
    }
    case proto::RoomEvent::kLocalTrackUnpublished: {
      const auto& sid = event.local_track_unpublished().publication_sid();
      std::lock_guard lock(mutex_);
      publications_.erase(sid);
      local_tracks_.erase(sid);
      return events::LocalTrackUnpublished{sid};
    }
    case proto::RoomEvent::kTrackMuted:
    case proto::RoomEvent::kTrackUnmuted: {
      const bool muted = event.has_track_muted();
      const auto& identity = muted ? event.track_muted().participant_identity()
                                   : event.track_unmuted().participant_identity();
      const auto& sid = muted ? event.track_muted().track_sid() : event.track_unmuted().track_sid();
      {
        std::lock_guard lock(mutex_);
        if (auto found = publications_.find(sid); found != publications_.end()) found->second.muted = muted;
      }
      if (muted) return events::TrackMuted{identity, sid};
      return events::TrackUnmuted{identity, sid};
    }
    case proto::RoomEvent::kConnectionStateChanged:
      state_ = from_proto(event.connection_state_changed().state());
      return events::ConnectionStateChanged{state_};
    case proto::RoomEvent::kReconnecting:
      state_ = ConnectionState::reconnecting;
      return events::Reconnecting{};
    case proto::RoomEvent::kReconnected:
      state_ = ConnectionState::connected;
      return events::Reconnected{};
    case proto::RoomEvent::kDisconnected:
      state_ = ConnectionState::disconnected;
      return events::Disconnected{reason_name(event.disconnected().reason())};
    default: return std::nullopt;
  }
}

Task<Result<RoomEvent>> FfiRoom::next_event() { return events_.next(std::string(errc::room_events_ended)); }

Result<std::optional<RoomEvent>> FfiRoom::poll_event() { return events_.poll(errc::room_events_ended); }

Task<Status> FfiRoom::disconnect() {
  if (events_.closed() && state_ == ConnectionState::disconnected) co_return Status{};
  proto::FfiRequest request;
  request.mutable_disconnect()->set_room_handle(handle_.id());
  request.mutable_disconnect()->set_reason(proto::CLIENT_INITIATED);
  auto done = co_await call(library_, std::move(request), executor_);
  if (!done.ok()) co_return done.error() == errc::cancelled ? done.error() : error(errc::room_disconnect_failed);
  state_ = ConnectionState::disconnected;
  events_.close();
  co_return Status{};
}

Task<Result<LocalPublication>> FfiRoom::publish_track(std::shared_ptr<LocalAudioTrack> track,
                                                      PublishOptions options) {
  auto local = std::dynamic_pointer_cast<FfiLocalAudioTrack>(track);
  if (!local) co_return error(errc::room_publish_failed);
  if (state_ != ConnectionState::connected) co_return error(errc::room_not_connected);
  proto::FfiRequest request;
  auto* publish = request.mutable_publish_track();
  publish->set_local_participant_handle(local_handle_.id());
  publish->set_track_handle(local->handle());
  auto* wire = publish->mutable_options();
  wire->set_source(to_proto(options.source));
  if (options.max_bitrate) wire->mutable_audio_encoding()->set_max_bitrate(*options.max_bitrate);
  wire->set_dtx(options.dtx);
  wire->set_red(options.red);
  wire->set_stream(options.stream);
  auto done = co_await call(library_, std::move(request), executor_, track);
  if (!done.ok()) co_return done.error() == errc::cancelled ? done.error() : error(errc::room_publish_failed);
  const auto& callback = (*done)->event().publish_track();
  if (callback.has_error()) {
    std::fprintf(stderr, "livekit: publishing failed: %s\n", redact_secrets(callback.error()).c_str());
    co_return error(errc::room_publish_failed);
  }
  const auto& info = callback.publication().info();
  LocalPublication publication{info.sid(), info.name(), from_proto(info.source()), local->muted()};
  local->published_as(info.sid());
  bool subscribed = false;
  {
    std::lock_guard lock(mutex_);
    publications_[info.sid()] = publication;
    local_tracks_[info.sid()] = local;
    subscribed = subscribed_early_.erase(info.sid()) > 0;
  }
  if (subscribed) local->subscribed();
  co_return publication;
}

std::vector<LocalPublication> FfiRoom::local_publications() const {
  std::lock_guard lock(mutex_);
  std::vector<LocalPublication> out;
  for (const auto& [sid, publication] : publications_) out.push_back(publication);
  return out;
}

std::vector<Participant> FfiRoom::remote_participants() const {
  std::lock_guard lock(mutex_);
  std::vector<Participant> out;
  for (const auto& [identity, name] : remote_names_) out.push_back({identity, name});
  return out;
}

Task<Result<SessionStats>> FfiRoom::session_stats() {
  proto::FfiRequest request;
  request.mutable_get_session_stats()->set_room_handle(handle_.id());
  auto done = co_await call(library_, std::move(request), executor_);
  if (!done.ok()) co_return done.error() == errc::cancelled ? done.error() : error(errc::room_stats_failed);
  const auto& callback = (*done)->event().get_session_stats();
  if (!callback.has_result()) co_return error(errc::room_stats_failed);
  SessionStats stats;
  for (const auto& entry : callback.result().publisher_stats())
    stats.publisher.push_back(stats_entry_from_proto(entry));
  for (const auto& entry : callback.result().subscriber_stats())
    stats.subscriber.push_back(stats_entry_from_proto(entry));
  co_return stats;
}

}  // namespace nubrel::platform::livekit::detail
