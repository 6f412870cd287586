// How the capture pump's frames reach the rooms' native sources without the pump waiting: each
// frame is posted to one strand of the task pool, which hands them on one after the other, each
// once the source has taken the one before, so a room never gets them out of order.
//
// At most kMicrophoneLaneFrames are on their way. While the pool is that far behind (100 ms of
// audio), a new frame is dropped at once: the room hears a gap, never a late or reordered frame,
// and the pump goes on at the input's pace.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>

#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine {

inline constexpr std::size_t kMicrophoneLaneFrames = 10;

class MicrophoneLane : public std::enable_shared_from_this<MicrophoneLane> {
 public:
  explicit MicrophoneLane(const platform::livekit::Executor& executor);

  // Any thread, never waits. False when the frame was dropped because the lane is full. A frame
  // the source refuses is not retried; the next one is handed on as usual.
  bool send(std::shared_ptr<platform::livekit::AudioSource> source,
            platform::livekit::AudioFrame frame);

 private:
  struct Entry {
    std::shared_ptr<platform::livekit::AudioSource> source;
    platform::livekit::AudioFrame frame;
  };

  static platform::livekit::Task<void> drain(std::shared_ptr<MicrophoneLane> self);

  platform::livekit::Executor strand_;
  std::deque<Entry> waiting_;  // on the strand only
  bool draining_ = false;      // on the strand only
  std::atomic<std::size_t> on_the_way_{0};
};

}  // namespace nubrel::audio_engine
