// Between the sources and the input channel: the engine's own set of held inputs, which drops
// repeats, and each controller's last button set, from which its reports become presses and
// releases.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "input-engine/input_event.h"

namespace nubrel::input_engine {

// Lock order: controller buttons, then held inputs. The held set is unlocked before a send; the
// controller map stays locked while one report's events are sent.
class InputEmitter {
 public:
  // A closed channel drops the events while the held set goes on being kept.
  explicit InputEmitter(InputChannel& sender) : sender_(sender) {}

  // Any source thread. A press of an input already held on that device is not sent (repeats, a
  // second press); a release is always sent, held or not; a removal (kDeviceRemovedCode) first
  // forgets every input held on the device. A send waits while the channel is full.
  void emit_input(std::string_view device, std::uint16_t code, bool pressed);

  // The controller's buttons down now (numbers from 1): each new one is sent as a press, then
  // each one gone as a release. A controller's last set outlives its removal, so a button held
  // through an unplug is released by its first report after it comes back.
  void controller_report(std::string_view device, std::span<const std::uint16_t> buttons);

 private:
  InputChannel& sender_;
  std::mutex controller_mutex_;
  std::unordered_map<std::string, std::unordered_set<std::uint16_t>> controller_buttons_;
  std::mutex held_mutex_;
  std::unordered_set<HeldInput, HeldInputHash> held_;
};

}  // namespace nubrel::input_engine
