#include "audio-engine/detail/capture_queue.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine {
namespace {

CaptureFrame frame_of(std::int16_t value) {
  CaptureFrame frame;
  frame.fill(value);
  return frame;
}

TEST(CaptureQueue, DeliversInOrderAndRefusesWhenFull) {
  CaptureQueue queue;
  for (std::size_t i = 0; i < CaptureQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.try_push(frame_of(static_cast<std::int16_t>(i))));
  }
  EXPECT_FALSE(queue.try_push(frame_of(-1)));
  CaptureFrame out;
  for (std::size_t i = 0; i < CaptureQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.pop_for(std::chrono::milliseconds(0), out), CaptureQueue::Wait::frame);
    ASSERT_EQ(out[0], static_cast<std::int16_t>(i));
  }
  EXPECT_TRUE(queue.try_push(frame_of(7)));
}

TEST(CaptureQueue, TimesOutWhenEmptyAndReportsCloseAfterTheLastFrame) {
  CaptureQueue queue;
  CaptureFrame out;
  EXPECT_EQ(queue.pop_for(std::chrono::milliseconds(5), out), CaptureQueue::Wait::timeout);
  ASSERT_TRUE(queue.try_push(frame_of(3)));
  queue.close();
  EXPECT_FALSE(queue.try_push(frame_of(4)));
  EXPECT_EQ(queue.pop_for(std::chrono::milliseconds(5), out), CaptureQueue::Wait::frame);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(queue.pop_for(std::chrono::milliseconds(5), out), CaptureQueue::Wait::closed);
  EXPECT_EQ(queue.pop_for(std::chrono::milliseconds(5), out), CaptureQueue::Wait::closed);
}

}  // namespace
}  // namespace nubrel::audio_engine
