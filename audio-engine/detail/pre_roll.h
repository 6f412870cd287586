// The last 100 ms of frames kept while voice activation waits for speech, sent ahead of the
// first live frame so the start of a word is not cut off.
#pragma once

#include <array>
#include <cstddef>

#include "audio-engine/detail/capture_frame.h"

namespace nubrel::audio_engine {

class PreRoll {
 public:
  static constexpr std::size_t kFrames = 10;

  // Keeps the newest kFrames frames.
  void push(const CaptureFrame& frame);
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }

  // Oldest first, then empties.
  template <class Visit>
  void drain(Visit&& visit) {
    for (std::size_t i = 0; i < size_; ++i) visit(frames_[(start_ + i) % kFrames]);
    clear();
  }

 private:
  std::array<CaptureFrame, kFrames> frames_{};
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};

}  // namespace nubrel::audio_engine
