#include "audio-engine/detail/microphone_lane.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <string>
#include <vector>

namespace nubrel::audio_engine {
namespace {

namespace lk = platform::livekit;

// Takes a frame only after yielding to the loop, so frames sent meanwhile could overtake it.
class LoggingSource final : public lk::AudioSource {
 public:
  LoggingSource(std::string name, std::vector<std::string>& log, int refused = -1)
      : name_(std::move(name)), log_(log), refused_(refused) {}

  lk::Task<Status> capture_frame(lk::AudioFrame frame) override {
    const auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::post(executor, boost::asio::use_awaitable);
    log_.push_back(name_ + std::to_string(frame.samples.front()));
    if (frame.samples.front() == refused_) co_return error(errc::audio_capture_failed);
    co_return Status();
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  int refused_;
};

lk::AudioFrame numbered(int number) { return {std::vector<std::int16_t>(480, number), 48000, 1}; }

TEST(MicrophoneLane, SendsWithoutWaitingAndSourcesGetTheFramesInTheirOrder) {
  boost::asio::io_context pool;  // not run while sending: a sender that waited would hang here
  std::vector<std::string> log;
  auto first = std::make_shared<LoggingSource>("a", log);
  auto second = std::make_shared<LoggingSource>("b", log, 3);
  auto lane = std::make_shared<MicrophoneLane>(pool.get_executor());
  for (int number = 0; number < static_cast<int>(kMicrophoneLaneFrames); ++number) {
    EXPECT_TRUE(lane->send(number % 2 ? second : first, numbered(number))) << number;
  }
  EXPECT_FALSE(lane->send(first, numbered(99))) << "a full lane drops the newest frame";

  pool.run();
  // The refused frame 3 holds up none after it.
  const std::vector<std::string> in_order = {"a0", "b1", "a2", "b3", "a4",
                                             "b5", "a6", "b7", "a8", "b9"};
  EXPECT_EQ(log, in_order);

  EXPECT_TRUE(lane->send(first, numbered(10))) << "frames taken leave room for new ones";
  pool.restart();
  pool.run();
  EXPECT_EQ(log.back(), "a10");
}

}  // namespace
}  // namespace nubrel::audio_engine
