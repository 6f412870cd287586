#include "app/input_wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "app/testing/native_fixture.h"

namespace nubrel::app {
namespace {

TEST(InputWiring, WithoutADisplayTheRealEngineLeavesExactlyOneLineAndAnEmptyDeviceList) {
  unsetenv("DISPLAY");
  testing::NativeFixture fixture;
  auto engine = std::make_shared<input_engine::InputEngine>();
  InputPorts ports;
  ports.input_loop = engine_input_loop(engine);
  auto channel = std::make_shared<InputChannel>(kInputChannelCapacity);

  ::testing::internal::CaptureStderr();
  std::thread listener([&] { input_thread_main(ports, channel); });
  std::thread pump([&] { input_event_pump(ports, channel, fixture.native); });
  listener.join();
  pump.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Input listener stopped: input_window_unavailable\n");

  CommandRegistry registry;
  ASSERT_TRUE(register_input_commands(registry, engine, make_ptt_ports(engine), fixture.native).ok());
  const SyncHandler* input_devices = registry.sync_handler("input_devices");
  ASSERT_NE(input_devices, nullptr);
  auto answer = (*input_devices)(Result<Json>(Json::object()));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->text(), "[]");
}

}  // namespace
}  // namespace nubrel::app
