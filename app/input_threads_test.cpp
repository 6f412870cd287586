#include "app/input_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/testing/native_fixture.h"

namespace nubrel::app {
namespace {

TEST(InputThreads, AFailedListenerLeavesOneLineAndEndsThePumpAfterItsEvents) {
  testing::NativeFixture fixture;
  std::vector<InputEvent> handled;
  InputPorts ports;
  ports.input_loop = [](InputChannel& sender, std::stop_token) {
    sender.send({"raw:kbd", 0x41, true});
    sender.send({"raw:kbd", 0x41, false});
    return error("input_window_unavailable");
  };
  ports.handle_input_event = [&](Native&, const InputEvent& event) { handled.push_back(event); };
  auto channel = std::make_shared<InputChannel>(kInputChannelCapacity);

  ::testing::internal::CaptureStderr();
  std::thread listener([&] { input_thread_main(ports, channel); });
  std::thread pump([&] { input_event_pump(ports, channel, fixture.native); });
  listener.join();
  pump.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Input listener stopped: input_window_unavailable\n");
  EXPECT_EQ(handled, (std::vector<InputEvent>{{"raw:kbd", 0x41, true}, {"raw:kbd", 0x41, false}}));
}

// Letting the owner go ends threads that would otherwise run for ever, and an asked-for stop is
// not reported as a failure.
TEST(InputThreads, TheOwnerStopsAndJoinsEveryThread) {
  testing::NativeFixture fixture;
  std::atomic<int> ended{0};
  InputPorts ports;
  ports.input_loop = [&](InputChannel& sender, std::stop_token stop) {
    while (!stop.stop_requested()) sender.try_send({"raw:kbd", 0x41, true});
    ++ended;
    return error(errc::input_window_unavailable);
  };
  ports.input_poll_loop = [&](std::shared_ptr<Native>, std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::yield();
    ++ended;
  };
  ::testing::internal::CaptureStderr();
  { InputThreads threads(ports, fixture.native); }
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace nubrel::app
