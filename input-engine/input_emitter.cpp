#include "input-engine/input_emitter.h"

namespace nubrel::input_engine {

void InputEmitter::emit_input(std::string_view device, std::uint16_t code, bool pressed) {
  {
    std::lock_guard lock(held_mutex_);
    if (code == kDeviceRemovedCode) {
      std::erase_if(held_, [device](const HeldInput& held) { return held.device == device; });
      pressed = false;
    } else if (pressed) {
      if (!held_.insert(HeldInput{std::string(device), code}).second) return;
    } else {
      held_.erase(HeldInput{std::string(device), code});
    }
  }
  (void)sender_.send(InputEvent{std::string(device), code, pressed});
}

void InputEmitter::controller_report(std::string_view device,
                                     std::span<const std::uint16_t> buttons) {
  std::unordered_set<std::uint16_t> now;
  for (auto button : buttons) {
    if (button >= 1 && button <= 0xFF) now.insert(static_cast<std::uint16_t>(kFirstControllerCode + button));
  }
  std::lock_guard lock(controller_mutex_);
  auto& before = controller_buttons_[std::string(device)];
  for (auto code : now) {
    if (!before.contains(code)) emit_input(device, code, true);
  }
  for (auto code : before) {
    if (!now.contains(code)) emit_input(device, code, false);
  }
  before = std::move(now);
}

}  // namespace nubrel::input_engine
