// A fixed-capacity ring of mono samples; its storage is allocated once, when it is made. Every
// sample is stored twice, `capacity` apart, so the buffered samples are always one contiguous run.
#pragma once

#include <cstddef>
#include <memory>

namespace nubrel::audio_engine {

class SampleRing {
 public:
  explicit SampleRing(std::size_t capacity) : data_(new float[2 * capacity]), capacity_(capacity) {}

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  float operator[](std::size_t index) const { return data_[head_ + index]; }
  // The size() buffered samples, oldest first.
  const float* data() const { return data_.get() + head_; }

  // The caller keeps size() <= capacity().
  void push_back(float sample) {
    std::size_t slot = wrap(head_ + size_);
    data_[slot] = sample;
    data_[slot + capacity_] = sample;
    ++size_;
  }
  void pop_front(std::size_t count) {
    if (count > size_) count = size_;
    head_ = wrap(head_ + count);
    size_ -= count;
  }

 private:
  std::size_t wrap(std::size_t index) const { return index >= capacity_ ? index - capacity_ : index; }

  std::unique_ptr<float[]> data_;
  std::size_t capacity_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace nubrel::audio_engine
