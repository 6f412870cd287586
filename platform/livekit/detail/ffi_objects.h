// The FFI-backed objects behind the room client's interfaces.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include <boost/asio/strand.hpp>

#include "platform/livekit/detail/async_queue.h"
#include "platform/livekit/detail/ffi_library.h"
#include "platform/livekit/room_client.h"
#include "platform/livekit/detail/messages.h"

namespace nubrel::platform::livekit::detail {

// The library takes one frame of a source at a time and refuses a second one in the meantime, so
// frames wait in this line, each sent when the previous one was taken. A frame whose caller gave
// up stays in the line, its buffer alive until the library answered.
class CaptureLine : public std::enable_shared_from_this<CaptureLine> {
 public:
  CaptureLine(FfiLibrary& library, Executor executor, FfiHandle source)
      : library_(library), executor_(std::move(executor)), source_(std::move(source)) {}
  std::uint64_t source() const { return source_.id(); }
  // The answer arrives in `reply`.
  void enqueue(std::shared_ptr<const AudioFrame> frame, std::shared_ptr<AsyncQueue<Status>> reply);

 private:
  struct Entry {
    std::shared_ptr<const AudioFrame> frame;
    std::shared_ptr<AsyncQueue<Status>> reply;
  };
  void send(Entry entry);
  void finished(const Entry& entry, Status status);

  FfiLibrary& library_;
  Executor executor_;
  FfiHandle source_;
  std::mutex mutex_;
  std::deque<Entry> waiting_;
  bool busy_ = false;
};

class FfiAudioSource final : public AudioSource {
 public:
  FfiAudioSource(FfiLibrary& library, Executor executor, FfiHandle handle, AudioSourceOptions options)
      : executor_(executor),
        line_(std::make_shared<CaptureLine>(library, std::move(executor), std::move(handle))),
        options_(options) {}
  Task<Status> capture_frame(AudioFrame frame) override;
  std::uint64_t handle() const { return line_->source(); }

 private:
  Executor executor_;
  std::shared_ptr<CaptureLine> line_;
  AudioSourceOptions options_;
};

// The library passes an unmute on to the server at once; while the server is still setting the
// publication up it can lose it, and the track then stays silent for its listeners. So after
// publishing, an unmute is held until the server reports the publication subscribed.
class FfiLocalAudioTrack final : public LocalAudioTrack {
 public:
  FfiLocalAudioTrack(FfiLibrary& library, FfiHandle handle, std::string name,
                     std::shared_ptr<AudioSource> source)
      : library_(library), handle_(std::move(handle)), name_(std::move(name)), source_(std::move(source)) {}
  const std::string& name() const override { return name_; }
  std::string sid() const override;
  bool muted() const override { return muted_; }
  Status set_muted(bool muted) override;

  std::uint64_t handle() const { return handle_.id(); }
  void published_as(std::string sid);
  // The server has a subscriber for the publication: a held unmute goes out.
  void subscribed();

 private:
  Status apply_locked(bool muted);

  FfiLibrary& library_;
  FfiHandle handle_;
  std::string name_;
  std::shared_ptr<AudioSource> source_;
  mutable std::mutex mutex_;
  std::string sid_;
  bool subscribed_ = false;
  bool library_muted_ = false;
  std::atomic<bool> muted_{false};
};

class FfiRemoteAudioStream final : public RemoteAudioStream,
                                   public std::enable_shared_from_this<FfiRemoteAudioStream> {
 public:
  FfiRemoteAudioStream(FfiLibrary& library, Executor executor, FfiHandle handle);
  ~FfiRemoteAudioStream() override;
  Task<Result<AudioFrame>> next_frame() override;
  void start();

 private:
  void deliver(OwnedEvent& event);

  FfiLibrary& library_;
  boost::asio::strand<Executor> strand_;
  FfiHandle handle_;
  AsyncQueue<AudioFrame> frames_;
};

class FfiRemoteAudioTrack final : public RemoteAudioTrack {
 public:
  FfiRemoteAudioTrack(FfiLibrary& library, Executor executor, FfiHandle handle, std::string sid)
      : library_(library), executor_(std::move(executor)), handle_(std::move(handle)), sid_(std::move(sid)) {}
  const std::string& sid() const override { return sid_; }
  Result<std::shared_ptr<RemoteAudioStream>> open_stream(int sample_rate, int channels) override;

 private:
  FfiLibrary& library_;
  Executor executor_;
  FfiHandle handle_;
  std::string sid_;
};

class FfiRoom final : public Room, public std::enable_shared_from_this<FfiRoom> {
 public:
  FfiRoom(FfiLibrary& library, Executor executor, proto::ConnectCallback::Result& connected);
  ~FfiRoom() override;
  // Starts the event flow; the library holds events back until then.
  void start();

  ConnectionState connection_state() const override { return state_; }
  Task<Result<RoomEvent>> next_event() override;
  Result<std::optional<RoomEvent>> poll_event() override;
  Task<Status> disconnect() override;
  const Participant& local_participant() const override { return local_; }
  Task<Result<LocalPublication>> publish_track(std::shared_ptr<LocalAudioTrack> track,
                                               PublishOptions options) override;
  std::vector<LocalPublication> local_publications() const override;
  std::vector<Participant> remote_participants() const override;
  Task<Result<SessionStats>> session_stats() override;

 private:
  void deliver(OwnedEvent& event);
  std::optional<RoomEvent> translate(proto::RoomEvent& event);
  Participant participant(const std::string& identity) const;

  FfiLibrary& library_;
  Executor executor_;
  boost::asio::strand<Executor> strand_;
  FfiHandle handle_;
  FfiHandle local_handle_;
  Participant local_;
  std::atomic<ConnectionState> state_{ConnectionState::connected};
  AsyncQueue<RoomEvent> events_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> remote_names_;  // identity -> name
  std::map<std::string, LocalPublication> publications_;  // by track sid
  std::map<std::string, std::weak_ptr<FfiLocalAudioTrack>> local_tracks_;  // by track sid
  // Reported subscribed before publish_track had recorded the track.
  std::set<std::string> subscribed_early_;
};

}  // namespace nubrel::platform::livekit::detail
