// The LiveKit room client: rooms, their ordered event stream, native audio sources and tracks,
// remote audio streams and session statistics. Every wait is an awaitable that honours Asio
// cancellation, so it can be cancelled or raced against a timer with `||`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "base/result.h"
#include "platform/livekit/stats_entries.h"

namespace nubrel::platform::livekit {

using Executor = boost::asio::any_io_executor;
template <class T>
using Task = boost::asio::awaitable<T, Executor>;

enum class ConnectionState { disconnected, connected, reconnecting };

// "Disconnected", "Connected", "Reconnecting".
std::string_view connection_state_name(ConnectionState state);

enum class TrackKind { unknown, audio, video };
enum class TrackSource { unknown, camera, microphone, screen_share, screen_share_audio };

struct Participant {
  std::string identity;
  std::string name;
  friend bool operator==(const Participant&, const Participant&) = default;
};

// 16-bit interleaved PCM.
struct AudioFrame {
  std::vector<std::int16_t> samples;
  int sample_rate = 48000;
  int channels = 1;
  std::size_t samples_per_channel() const { return channels > 0 ? samples.size() / channels : 0; }
};

struct AudioSourceOptions {
  int sample_rate = 48000;
  int channels = 1;
  int queue_ms = 100;
  bool echo_cancellation = false;
  bool noise_suppression = false;
  bool auto_gain_control = false;
};

struct PublishOptions {
  TrackSource source = TrackSource::microphone;
  std::optional<std::uint64_t> max_bitrate;  // bit/s; the library's choice when absent
  bool dtx = true;
  bool red = true;
  std::string stream;
};

struct RoomOptions {
  bool auto_subscribe = true;
};

struct LocalPublication {
  std::string track_sid;
  std::string name;
  TrackSource source = TrackSource::unknown;
  bool muted = false;
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Completes once the source has taken the frame; waits while its queue is full.
  virtual Task<Status> capture_frame(AudioFrame frame) = 0;
};

class LocalAudioTrack {
 public:
  virtual ~LocalAudioTrack() = default;
  virtual const std::string& name() const = 0;
  // The id under which the track was published; empty before.
  virtual std::string sid() const = 0;
  virtual bool muted() const = 0;
  // Acts only when the muted state changes. Once published, an unmute reaches the room when the
  // server first reports the publication subscribed: earlier, the server can lose it.
  virtual Status set_muted(bool muted) = 0;
};

class RemoteAudioStream {
 public:
  virtual ~RemoteAudioStream() = default;
  // The next frame, or "audio_stream_ended" once the track's stream is over.
  virtual Task<Result<AudioFrame>> next_frame() = 0;
};

class RemoteAudioTrack {
 public:
  virtual ~RemoteAudioTrack() = default;
  virtual const std::string& sid() const = 0;
  virtual Result<std::shared_ptr<RemoteAudioStream>> open_stream(int sample_rate, int channels) = 0;
};

namespace events {
struct ParticipantJoined { Participant participant; };
struct ParticipantLeft { std::string identity; };
struct TrackSubscribed {
  Participant participant;
  std::string track_sid;
  TrackKind kind = TrackKind::unknown;
  std::shared_ptr<RemoteAudioTrack> audio;  // set for audio tracks
};
struct TrackUnsubscribed { std::string identity; std::string track_sid; };
struct TrackUnpublished { std::string identity; std::string track_sid; };
struct LocalTrackPublished { std::string track_sid; };
struct LocalTrackUnpublished { std::string track_sid; };
struct TrackMuted { std::string identity; std::string track_sid; };
struct TrackUnmuted { std::string identity; std::string track_sid; };
struct ConnectionStateChanged { ConnectionState state; };
struct Reconnecting {};
struct Reconnected {};
struct Disconnected { std::string reason; };
}  // namespace events

using RoomEvent =
    std::variant<events::ParticipantJoined, events::ParticipantLeft, events::TrackSubscribed,
                 events::TrackUnsubscribed, events::TrackUnpublished, events::LocalTrackPublished,
                 events::LocalTrackUnpublished, events::TrackMuted, events::TrackUnmuted,
                 events::ConnectionStateChanged, events::Reconnecting, events::Reconnected,
                 events::Disconnected>;

class Room {
 public:
  virtual ~Room() = default;
  // Kept from the events before they are handed on; never waits.
  virtual ConnectionState connection_state() const = 0;
  // Events in the library's order; "room_events_ended" after the disconnection.
  virtual Task<Result<RoomEvent>> next_event() = 0;
  // The next event when one is waiting, none when none is; never waits.
  virtual Result<std::optional<RoomEvent>> poll_event() = 0;
  virtual Task<Status> disconnect() = 0;

  virtual const Participant& local_participant() const = 0;
  virtual Task<Result<LocalPublication>> publish_track(std::shared_ptr<LocalAudioTrack> track,
                                                       PublishOptions options) = 0;
  virtual std::vector<LocalPublication> local_publications() const = 0;
  virtual std::vector<Participant> remote_participants() const = 0;
  virtual Task<Result<SessionStats>> session_stats() = 0;
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;
  // The URL must be wss://, or ws:// to a loopback host.
  virtual Task<Result<std::shared_ptr<Room>>> connect(std::string url, std::string token,
                                                      RoomOptions options = {}) = 0;
  virtual Result<std::shared_ptr<AudioSource>> create_audio_source(AudioSourceOptions options) = 0;
  virtual Result<std::shared_ptr<LocalAudioTrack>> create_audio_track(
      std::string name, std::shared_ptr<AudioSource> source) = 0;
};

// The room client over LiveKit's FFI library; the library is loaded and initialised once per
// process. Completions run on `executor`.
Result<std::shared_ptr<RoomClient>> make_livekit_room_client(Executor executor);

// Loads the FFI library without initialising it, at start, so that the running program never
// mixes its own code with files an update put in place since. A failure is reported then, and
// again by make_livekit_room_client.
void load_room_client_library();

}  // namespace nubrel::platform::livekit
