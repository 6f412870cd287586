#include "input-engine/input_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "input-engine/testing/print_input_event.h"

namespace nubrel::input_engine {
namespace {

constexpr const char* kKeyboard = "raw:keyboard";
constexpr const char* kOtherKeyboard = "raw:other keyboard";
constexpr const char* kPad = "raw:pad";

class Emitter : public ::testing::Test {
 protected:
  // What reached the channel so far.
  std::vector<InputEvent> sent() {
    channel_.close();
    std::vector<InputEvent> events;
    while (auto event = channel_.recv()) events.push_back(*event);
    return events;
  }

  InputChannel channel_{kInputChannelCapacity};
  InputEmitter emitter_{channel_};
};

TEST_F(Emitter, RepeatsAndSecondPressesAreDroppedReleasesAlwaysSent) {
  emitter_.emit_input(kKeyboard, 65, true);
  emitter_.emit_input(kKeyboard, 65, true);  // auto-repeat
  emitter_.emit_input(kKeyboard, 65, false);
  emitter_.emit_input(kKeyboard, 88, false);  // held before the engine started
  // Left and right Ctrl both report 17.
  emitter_.emit_input(kKeyboard, 17, true);
  emitter_.emit_input(kKeyboard, 17, true);
  emitter_.emit_input(kKeyboard, 17, false);
  emitter_.emit_input(kKeyboard, 17, false);
  // The same key on two keyboards is held twice.
  emitter_.emit_input(kKeyboard, 32, true);
  emitter_.emit_input(kOtherKeyboard, 32, true);
  EXPECT_EQ(sent(), (std::vector<InputEvent>{{kKeyboard, 65, true},
                                             {kKeyboard, 65, false},
                                             {kKeyboard, 88, false},
                                             {kKeyboard, 17, true},
                                             {kKeyboard, 17, false},
                                             {kKeyboard, 17, false},
                                             {kKeyboard, 32, true},
                                             {kOtherKeyboard, 32, true}}));
}

TEST_F(Emitter, ARemovalForgetsOnlyThatDevicesHeldInputs) {
  emitter_.emit_input(kKeyboard, 65, true);
  emitter_.emit_input(kKeyboard, 0x103, true);
  emitter_.emit_input(kOtherKeyboard, 65, true);
  emitter_.emit_input(kKeyboard, kDeviceRemovedCode, true);
  emitter_.emit_input(kKeyboard, 65, true);  // back again
  emitter_.emit_input(kOtherKeyboard, 65, true);
  EXPECT_EQ(sent(), (std::vector<InputEvent>{{kKeyboard, 65, true},
                                             {kKeyboard, 0x103, true},
                                             {kOtherKeyboard, 65, true},
                                             {kKeyboard, kDeviceRemovedCode, false},
                                             {kKeyboard, 65, true}}));
}

TEST_F(Emitter, ControllerReportsAreDiffedAgainstTheLastOne) {
  const std::uint16_t one[] = {1};
  const std::uint16_t one_and_three[] = {1, 3};
  const std::uint16_t two[] = {2};
  emitter_.controller_report(kPad, one);
  emitter_.controller_report(kPad, one_and_three);
  emitter_.controller_report(kPad, one_and_three);
  emitter_.controller_report(kPad, {});
  emitter_.controller_report(kPad, one);
  emitter_.controller_report(kPad, two);  // presses go before releases
  auto events = sent();
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0], (InputEvent{kPad, 0x201, true}));
  EXPECT_EQ(events[1], (InputEvent{kPad, 0x203, true}));
  const InputEvent released[] = {{kPad, 0x201, false}, {kPad, 0x203, false}};
  EXPECT_TRUE(std::is_permutation(events.begin() + 2, events.begin() + 4, std::begin(released)));
  EXPECT_EQ(events[4], (InputEvent{kPad, 0x201, true}));
  EXPECT_EQ(events[5], (InputEvent{kPad, 0x202, true}));
  EXPECT_EQ(events[6], (InputEvent{kPad, 0x201, false}));
}

TEST_F(Emitter, AControllerRemovedWithAButtonDownReleasesItOnItsFirstReportBack) {
  const std::uint16_t two[] = {2};
  emitter_.controller_report(kPad, two);
  emitter_.emit_input(kPad, kDeviceRemovedCode, false);
  emitter_.controller_report(kPad, {});
  EXPECT_EQ(sent(), (std::vector<InputEvent>{{kPad, 0x202, true},
                                             {kPad, kDeviceRemovedCode, false},
                                             {kPad, 0x202, false}}));
}

TEST_F(Emitter, AFullChannelHoldsTheSourceUntilTheReceiverTakesOne) {
  for (std::uint16_t code = 1; code <= kInputChannelCapacity; ++code) {
    emitter_.emit_input(kKeyboard, code, false);
  }
  std::thread source([&] { emitter_.emit_input(kKeyboard, 500, false); });
  auto first = channel_.recv();
  source.join();
  EXPECT_EQ(first->code, 1);
  auto rest = sent();
  ASSERT_EQ(rest.size(), kInputChannelCapacity);
  EXPECT_EQ(rest.back().code, 500);
}

}  // namespace
}  // namespace nubrel::input_engine
