#include "input-engine/input_engine.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <string>
#include <thread>
#include <type_traits>

#include "base/contained.h"
#include "base/unicode_text.h"
#include "input-engine/input_emitter.h"
#include "input-engine/key_names.h"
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

// A combination the portal can be asked for: keyboard modifiers and a keyboard key that is none,
// named by the layout.
std::optional<source::ShortcutRequest> request_of(const GlobalShortcut& shortcut,
                                                  source::KeyState& keys) {
  if (!is_keyboard_code(shortcut.code) || is_modifier_code(shortcut.code)) return std::nullopt;
  if (!std::all_of(shortcut.modifiers.begin(), shortcut.modifiers.end(), is_modifier_code))
    return std::nullopt;
  auto name = keys.keysym_name(shortcut.code);
  if (!name) return std::nullopt;
  std::vector<std::uint16_t> codes = shortcut.modifiers;
  codes.push_back(shortcut.code);
  return source::ShortcutRequest{shortcut.id, shortcut.description,
                                 source::portal_trigger(shortcut.modifiers, *name),
                                 std::move(codes)};
}

std::vector<TakenShortcut> taken_of(const std::vector<source::BoundShortcut>& bound) {
  std::vector<TakenShortcut> taken;
  for (const auto& shortcut : bound)
    taken.push_back({shortcut.id, shortcut.trigger, shortcut.as_requested});
  return taken;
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
  const bool wayland = source::wayland_session();
  change_shortcuts_state([wayland](GlobalShortcutsState& state) {
    state = {wayland ? GlobalKeys::none : GlobalKeys::display, {}};
  });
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
  std::jthread shortcuts_thread;
  if (wayland) {
    shortcuts_thread = std::jthread([this, &sink](std::stop_token shortcuts_stop) {
      auto shortcuts = source::DesktopShortcuts::open();
      if (!shortcuts.ok()) {
        std::fprintf(
            stderr,
            "Global shortcuts unavailable (%s): keys and mouse buttons reach the client only "
            "while an X11 window has the focus\n",
            shortcuts.error().text().c_str());
        return;
      }
      attach_desktop_shortcuts(shortcuts->get());
      source::BoundSink bound = [this](const std::vector<source::BoundShortcut>& list) {
        change_shortcuts_state(
            [taken = taken_of(list)](GlobalShortcutsState& state) { state.taken = taken; });
      };
      (*shortcuts)->run(shortcuts_stop, sink, bound);
      attach_desktop_shortcuts(nullptr);
      if (!shortcuts_stop.stop_requested()) {
        std::fprintf(
            stderr,
            "Global shortcuts stopped: the desktop portal left the session bus; keys reach the "
            "client only while an X11 window has the focus\n");
      }
    });
  }
  desktop->run(stop, sink);
  shortcuts_thread.request_stop();
  if (shortcuts_thread.joinable()) shortcuts_thread.join();
  controller_thread.request_stop();
  controller_thread.join();
  std::lock_guard lock(sources_mutex_);
  desktop_ = nullptr;
  return {};
}

void InputEngine::set_global_shortcuts(std::vector<GlobalShortcut> shortcuts) {
  std::lock_guard lock(shortcuts_mutex_);
  if (shortcuts == shortcuts_) return;
  shortcuts_ = std::move(shortcuts);
  bind_global_shortcuts();
}

GlobalShortcutsState InputEngine::global_shortcuts() const {
  std::lock_guard lock(shortcuts_mutex_);
  return shortcuts_state_;
}

void InputEngine::on_global_shortcuts_changed(std::function<void()> changed) {
  std::lock_guard lock(shortcuts_mutex_);
  shortcuts_changed_ = std::move(changed);
}

void InputEngine::attach_desktop_shortcuts(source::DesktopShortcuts* shortcuts) {
  {
    std::lock_guard lock(shortcuts_mutex_);
    desktop_shortcuts_ = shortcuts;
    bind_global_shortcuts();
  }
  change_shortcuts_state([portal = shortcuts != nullptr](GlobalShortcutsState& state) {
    state = {portal ? GlobalKeys::portal : GlobalKeys::none, {}};
  });
}

void InputEngine::bind_global_shortcuts() {
  if (desktop_shortcuts_ == nullptr) return;
  std::vector<source::ShortcutRequest> requests;
  if (source::KeyState* keys = key_state()) {
    for (const auto& shortcut : shortcuts_) {
      if (auto request = request_of(shortcut, *keys)) requests.push_back(std::move(*request));
    }
  }
  desktop_shortcuts_->bind(std::move(requests));
}

void InputEngine::change_shortcuts_state(const std::function<void(GlobalShortcutsState&)>& change) {
  std::function<void()> changed;
  {
    std::lock_guard lock(shortcuts_mutex_);
    GlobalShortcutsState before = shortcuts_state_;
    change(shortcuts_state_);
    if (shortcuts_state_ == before) return;
    changed = shortcuts_changed_;
  }
  if (changed) changed();
}

source::KeyState* InputEngine::key_state() const {
  std::lock_guard lock(key_state_mutex_);
  if (!key_state_opened_) {
    key_state_opened_ = true;
    if (auto opened = source::KeyState::open(); opened.ok()) key_state_ = std::move(*opened);
  }
  return key_state_.get();
}

std::bitset<256> InputEngine::shortcut_keys_down() const {
  std::lock_guard lock(shortcuts_mutex_);
  return desktop_shortcuts_ != nullptr ? desktop_shortcuts_->keys_down() : std::bitset<256>();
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
  std::bitset<256> keys =
      asks_keys ? state->keys_down() | shortcut_keys_down() : std::bitset<256>();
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
  {
    std::lock_guard lock(shortcuts_mutex_);
    if (desktop_shortcuts_ != nullptr) {
      listed.push_back({source::DesktopShortcuts::kDevice, source::DesktopShortcuts::kDevice});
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
