#include "audio-engine/detail/pre_roll.h"

namespace nubrel::audio_engine {

void PreRoll::push(const CaptureFrame& frame) {
  if (size_ == kFrames) {
    frames_[start_] = frame;
    start_ = (start_ + 1) % kFrames;
    return;
  }
  frames_[(start_ + size_) % kFrames] = frame;
  ++size_;
}

}  // namespace nubrel::audio_engine
