#include "input-engine/input_engine.h"

#include <cstdio>
#include <string>
#include <thread>
#include <type_traits>

#include "base/contained.h"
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

std::optional<bool> InputEngine::is_code_pressed(std::uint16_t code) const {
  auto mouse_button = mouse_button_of(code);
  if (!mouse_button && (code == 0 || code > 254)) return std::nullopt;
  source::KeyState* state = nullptr;
  {
    std::lock_guard lock(key_state_mutex_);
    if (!key_state_opened_) {
      key_state_opened_ = true;
      if (auto opened = source::KeyState::open(); opened.ok()) key_state_ = std::move(*opened);
    }
    state = key_state_.get();
  }
  if (state == nullptr) return std::nullopt;
  return mouse_button ? state->mouse_button_down(*mouse_button) : state->key_down(code);
}

std::vector<InputDevice> InputEngine::list_input_devices() const {
  std::vector<std::string> texts;
  {
    std::lock_guard lock(sources_mutex_);
    if (desktop_ != nullptr) texts = desktop_->devices();
    if (controllers_ != nullptr) {
      for (auto& text : controllers_->devices()) texts.push_back(std::move(text));
    }
  }
  std::vector<InputDevice> devices;
  for (const auto& text : texts) {
    std::string identity = device_identity(text);
    devices.push_back(InputDevice{identity, identity, true});
  }
  return devices;
}

}  // namespace nubrel::input_engine
