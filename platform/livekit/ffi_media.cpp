#include <cstdio>
#include <cstring>

#include <boost/asio/post.hpp>

#include "platform/livekit/detail/ffi_objects.h"
#include "platform/livekit/redact.h"

namespace nubrel::platform::livekit::detail {

namespace {
// Half a second of 10 ms frames; a reader that falls further behind loses the oldest.
constexpr std::size_t frame_queue_limit = 50;
}  // namespace

Task<Status> FfiAudioSource::capture_frame(AudioFrame frame) {
  if (frame.channels != options_.channels || frame.sample_rate != options_.sample_rate ||
      frame.samples.empty() || frame.samples.size() % frame.channels != 0)
    co_return error(errc::audio_frame_invalid);
  auto reply = std::make_shared<AsyncQueue<Status>>(executor_, 1);
  line_->enqueue(std::make_shared<const AudioFrame>(std::move(frame)), reply);
  auto answer = co_await reply->next(std::string(errc::audio_capture_failed));
  if (!answer.ok()) co_return answer.error();
  co_return *answer;
}

void CaptureLine::enqueue(std::shared_ptr<const AudioFrame> frame, std::shared_ptr<AsyncQueue<Status>> reply) {
  {
    std::lock_guard lock(mutex_);
    if (busy_) {
      waiting_.push_back({std::move(frame), std::move(reply)});
      return;
    }
    busy_ = true;
  }
  send({std::move(frame), std::move(reply)});
}

void CaptureLine::send(Entry entry) {
  const auto async_id = library_.next_async_id();
  proto::FfiRequest request;
  auto* capture = request.mutable_capture_audio_frame();
  capture->set_source_handle(source_.id());
  capture->set_request_async_id(async_id);
  auto* info = capture->mutable_buffer();
  info->set_data_ptr(reinterpret_cast<std::uintptr_t>(entry.frame->samples.data()));
  info->set_num_channels(entry.frame->channels);
  info->set_sample_rate(entry.frame->sample_rate);
  info->set_samples_per_channel(static_cast<std::uint32_t>(entry.frame->samples_per_channel()));
  library_.expect_callback(async_id, [self = shared_from_this(), entry](std::shared_ptr<OwnedEvent> event) {
    boost::asio::post(self->executor_, [self, entry, event = std::move(event)] {
      const auto& answer = event->event().capture_audio_frame();
      if (answer.has_error())
        std::fprintf(stderr, "livekit: a frame was refused: %s\n", redact_secrets(answer.error()).c_str());
      self->finished(entry, answer.has_error() ? Status(error(errc::audio_capture_failed)) : Status{});
    });
  });
  auto response = library_.request(request);
  if (!response.ok() || response->capture_audio_frame().async_id() != async_id) {
    library_.forget_callback(async_id);
    finished(entry, error(errc::audio_capture_failed));
  }
}

void CaptureLine::finished(const Entry& entry, Status status) {
  entry.reply->push(std::move(status));
  Entry next;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      busy_ = false;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  send(std::move(next));
}

std::string FfiLocalAudioTrack::sid() const {
  std::lock_guard lock(mutex_);
  return sid_;
}

void FfiLocalAudioTrack::published_as(std::string sid) {
  std::lock_guard lock(mutex_);
  sid_ = std::move(sid);
}

Status FfiLocalAudioTrack::set_muted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
  if (!muted && !sid_.empty() && !subscribed_) return {};
  return apply_locked(muted);
}

void FfiLocalAudioTrack::subscribed() {
  std::lock_guard lock(mutex_);
  if (subscribed_) return;
  subscribed_ = true;
  if (library_muted_ != muted_ && !apply_locked(muted_).ok())
    std::fprintf(stderr, "livekit: the held unmute of track %s failed\n", sid_.c_str());
}

Status FfiLocalAudioTrack::apply_locked(bool muted) {
  if (library_muted_ == muted) return {};
  proto::FfiRequest request;
  request.mutable_local_track_mute()->set_track_handle(handle_.id());
  request.mutable_local_track_mute()->set_mute(muted);
  NUBREL_TRY(auto response, library_.request(request));
  library_muted_ = response.local_track_mute().muted();
  return library_muted_ == muted ? Status{} : error(errc::track_mute_failed);
}

FfiRemoteAudioStream::FfiRemoteAudioStream(FfiLibrary& library, Executor executor, FfiHandle handle)
    : library_(library),
      strand_(boost::asio::make_strand(executor)),
      handle_(std::move(handle)),
      frames_(executor, frame_queue_limit) {}

FfiRemoteAudioStream::~FfiRemoteAudioStream() { library_.unroute_handle(handle_.id()); }

void FfiRemoteAudioStream::start() {
  library_.route_handle(handle_.id(), [weak = weak_from_this(), strand = strand_](std::shared_ptr<OwnedEvent> event) {
    boost::asio::post(strand, [weak, event = std::move(event)] {
      if (auto self = weak.lock()) self->deliver(*event);
    });
  });
}

void FfiRemoteAudioStream::deliver(OwnedEvent& owned) {
  auto& event = *owned.event().mutable_audio_stream_event();
  if (event.has_eos()) {
    frames_.close();
    return;
  }
  if (!event.has_frame_received()) return;
  const auto& info = event.frame_received().frame().info();
  AudioFrame frame;
  frame.sample_rate = static_cast<int>(info.sample_rate());
  frame.channels = static_cast<int>(info.num_channels());
  frame.samples.resize(std::size_t{info.samples_per_channel()} * info.num_channels());
  std::memcpy(frame.samples.data(), reinterpret_cast<const void*>(info.data_ptr()),
              frame.samples.size() * sizeof(std::int16_t));
  frames_.push(std::move(frame));
}

Task<Result<AudioFrame>> FfiRemoteAudioStream::next_frame() { return frames_.next(std::string(errc::audio_stream_ended)); }

Result<std::shared_ptr<RemoteAudioStream>> FfiRemoteAudioTrack::open_stream(int sample_rate, int channels) {
  proto::FfiRequest request;
  auto* stream = request.mutable_new_audio_stream();
  stream->set_track_handle(handle_.id());
  stream->set_type(proto::AUDIO_STREAM_NATIVE);
  stream->set_sample_rate(sample_rate);
  stream->set_num_channels(channels);
  NUBREL_TRY(auto response, library_.request(request));
  if (!response.has_new_audio_stream()) return error(errc::audio_stream_failed);
  auto opened = std::make_shared<FfiRemoteAudioStream>(
      library_, executor_, take_handle(*response.mutable_new_audio_stream()->mutable_stream()->mutable_handle()));
  opened->start();
  return std::shared_ptr<RemoteAudioStream>(std::move(opened));
}

}  // namespace nubrel::platform::livekit::detail
