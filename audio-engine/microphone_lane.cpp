#include "audio-engine/detail/microphone_lane.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <exception>
#include <utility>

#include "base/contained.h"

namespace nubrel::audio_engine {

namespace lk = platform::livekit;

MicrophoneLane::MicrophoneLane(const lk::Executor& executor)
    : strand_(boost::asio::make_strand(executor)) {}

bool MicrophoneLane::send(std::shared_ptr<lk::AudioSource> source, lk::AudioFrame frame) {
  if (on_the_way_.fetch_add(1, std::memory_order_acq_rel) >= kMicrophoneLaneFrames) {
    on_the_way_.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  boost::asio::post(strand_, [self = shared_from_this(),
                              entry = Entry{std::move(source), std::move(frame)}]() mutable {
    self->waiting_.push_back(std::move(entry));
    if (std::exchange(self->draining_, true)) return;
    boost::asio::co_spawn(self->strand_, drain(self), [](std::exception_ptr failure) {
      if (failure) report_escaped("microphone lane", failure);
    });
  });
  return true;
}

lk::Task<void> MicrophoneLane::drain(std::shared_ptr<MicrophoneLane> self) {
  while (!self->waiting_.empty()) {
    Entry entry = std::move(self->waiting_.front());
    self->waiting_.pop_front();
    (void)co_await entry.source->capture_frame(std::move(entry.frame));
    self->on_the_way_.fetch_sub(1, std::memory_order_acq_rel);
  }
  self->draining_ = false;
}

}  // namespace nubrel::audio_engine
