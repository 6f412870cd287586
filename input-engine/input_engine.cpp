#include "input-engine/input_engine.h"

#include <bitset>
#include <cstdio>
#include <string>
#include <thread>
#include <type_traits>

#include "base/contained.h"
#include "base/unicode_text.h"
#include "input-engine/input_emitter.h"
#include "platform/input/input_sources.h"

namespace nubrel::input_engine {

namespace {

namespace source = platform::input;

void deliver(InputEmitter& emitter, const source::InputChange& change) {
  std::visit(
      [&emitter](const auto& c) {
        using Change = std::decay_t<decltype(c)>;
        std::string device = device_identity(c.device);
        if constexpr (std::is_same_v<Change, source::KeyChange>) {
          emitter.emit_input(device, c.code, c.pressed);
        } else if constexpr (std::is_same_v<Change, source::MouseButtonChange>) {
          emitter.emit_input(device, static_cast<std::uint16_t>(kFirstMouseCode + c.button),
                             c.pressed);
        } else if constexpr (std::is_same_v<Change, source::ControllerReport>) {
          emitter.controller_report(device, c.buttons);
        } else {
          emitter.emit_input(device, kDeviceRemovedCode, false);
        }
      },
      change);
}

// Keyboard codes 1, 2, 4, 5 and 6 are the mouse buttons themselves.
std::optional<int> mouse_button_of(std::uint16_t code) {
  switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: break;
  }
  if (code >= kFirstMouseCode && code <= kLastMouseCode) return code - kFirstMouseCode;
  return std::nullopt;
}

bool is_keyboard_code(std::uint16_t code) {
  return code >= 1 && code <= 254 && !mouse_button_of(code);
}

}  // namespace

InputEngine::InputEngine() = default;
InputEngine::~InputEngine() = default;

Status InputEngine::run(InputChannel& sender, std::stop_token stop) {
  NUBREL_TRY(auto desktop, source::DesktopInput::open());
  InputEmitter emitter(sender);
  source::ChangeSink sink = [&emitter](const source::InputChange& change) {
    deliver(emitter, change);
  };
  {
    std::lock_guard lock(sources_mutex_);
    desktop_ = desktop.get();
  }
  std::jthread controller_thread([this, &sink](std::stop_token controller_stop) {
    run_contained("controller input", [&] {
      auto controllers = source::ControllerInput::open();
      if (!controllers.ok()) {
        std::fprintf(stderr, "Controller input stopped: %s\n", controllers.error().text().c_str());
        return;
      }
      {
        std::lock_guard lock(sources_mutex_);
        controllers_ = controllers->get();
      }
      (*controllers)->run(controller_stop, sink);
      std::lock_guard lock(sources_mutex_);
      controllers_ = nullptr;
    });
  });
  desktop->run(stop, sink);
  controller_thread.request_stop();
  controller_thread.join();
  std::lock_guard lock(sources_mutex_);
  desktop_ = nullptr;
  return {};
}

source::KeyState* InputEngine::key_state() const {
  std::lock_guard lock(key_state_mutex_);
  if (!key_state_opened_) {
    key_state_opened_ = true;
    if (auto opened = source::KeyState::open(); opened.ok()) key_state_ = std::move(*opened);
  }
  return key_state_.get();
}

std::vector<std::optional<bool>> InputEngine::codes_pressed(
    std::span<const std::uint16_t> codes) const {
  std::vector<std::optional<bool>> states(codes.size());
  bool asks_keys = false, asks_buttons = false;
  for (std::uint16_t code : codes) {
    asks_buttons = asks_buttons || mouse_button_of(code);
    asks_keys = asks_keys || is_keyboard_code(code);
  }
  if (!asks_keys && !asks_buttons) return states;
  source::KeyState* state = key_state();
  if (state == nullptr) return states;
  std::bitset<256> keys = asks_keys ? state->keys_down() : std::bitset<256>();
  std::bitset<5> buttons = asks_buttons ? state->mouse_buttons_down() : std::bitset<5>();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (auto button = mouse_button_of(codes[i])) {
      states[i] = buttons.test(*button);
    } else if (is_keyboard_code(codes[i])) {
      states[i] = keys.test(codes[i]);
    }
  }
  return states;
}

std::vector<InputDevice> InputEngine::list_input_devices() const {
  std::vector<source::ListedDevice> listed;
  {
    std::lock_guard lock(sources_mutex_);
    if (desktop_ != nullptr) listed = desktop_->devices();
    if (controllers_ != nullptr) {
      for (auto& device : controllers_->devices()) listed.push_back(std::move(device));
    }
  }
  // The member knows a device by its own name, not by its identity.
  std::vector<InputDevice> devices;
  for (const auto& device : listed) {
    devices.push_back(InputDevice{device_identity(device.text), replace_invalid_utf8(device.name), true});
  }
  return devices;
}

}  // namespace nubrel::input_engine
