#include "input-engine/input_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stop_token>
#include <thread>

#include "base/json.h"
#include "base/testing/environment.h"

namespace nubrel::input_engine {
namespace {

#ifdef _WIN32
// Raw input needs no display: the engine runs until it is asked to stop, and the system answers
// for the keys and buttons.
TEST(InputEngine, RunsWithoutADisplayUntilAnotherThreadStopsIt) {
  InputEngine engine;
  InputChannel channel(kInputChannelCapacity);
  std::stop_source stop;
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  EXPECT_TRUE(engine.run(channel, stop.get_token()).ok());
  const std::uint16_t codes[] = {0x41, 17, 0x100, 0, 0x201, 0xFFFF};
  EXPECT_EQ(engine.codes_pressed(codes),
            (std::vector<std::optional<bool>>{false, false, false, {}, {}, {}}));
}
#else
TEST(InputEngine, WithoutADisplayItStopsAtOnceAndAnswersNothing) {
  nubrel::testing::unset_environment("DISPLAY");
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
#endif

TEST(InputEngine, DeviceIdentitiesAreValidTextWhateverTheSystemsBytes) {
  struct Case {
    std::string_view text;
    std::string_view identity;
  };
  const Case cases[] = {
      {"/dev/input/by-id/usb-Logitech_G915-event-kbd", "raw:/dev/input/by-id/usb-Logitech_G915-event-kbd"},
      {"Clavier \xc3\xa9tendu", "raw:Clavier \xc3\xa9tendu"},
      {"Pad \xff\xfe", "raw:Pad \xef\xbf\xbd\xef\xbf\xbd"},
      {"cut \xc3", "raw:cut \xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    auto identity = device_identity(c.text);
    EXPECT_EQ(identity, c.identity);
    EXPECT_NO_THROW(static_cast<void>(Json{{"device", identity}}.dump()));
  }
}

}  // namespace
}  // namespace nubrel::input_engine
