#include "input-engine/input_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nubrel::input_engine {
namespace {

TEST(InputEngine, WithoutADisplayItStopsAtOnceAndAnswersNothing) {
  unsetenv("DISPLAY");
  InputEngine engine;
  InputChannel channel(kInputChannelCapacity);
  ::testing::internal::CaptureStderr();
  auto stopped = engine.run(channel, std::stop_token());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "input_window_unavailable");
  EXPECT_TRUE(engine.list_input_devices().empty());
  const std::uint16_t codes[] = {0x41, 17, 0x100, 0, 0x201, 0xFFFF};
  EXPECT_EQ(engine.codes_pressed(codes), std::vector<std::optional<bool>>(std::size(codes)));
}

}  // namespace
}  // namespace nubrel::input_engine
