#include "platform/input/detail/x_connection.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace nubrel::platform::input::detail {

namespace {

struct ErrorRegistry {
  std::mutex mutex;
  std::vector<std::pair<Display*, bool>> connections;  // with "an error came"
  int (*previous)(Display*, XErrorEvent*) = nullptr;
};

ErrorRegistry& registry() {
  static ErrorRegistry instance;
  return instance;
}

int keep_error(Display* display, XErrorEvent* event) {
  auto& errors = registry();
  {
    std::lock_guard lock(errors.mutex);
    for (auto& [connection, failed] : errors.connections) {
      if (connection == display) {
        failed = true;
        return 0;
      }
    }
  }
  return errors.previous ? errors.previous(display, event) : 0;
}

}  // namespace

std::unique_ptr<XConnection> XConnection::open() {
  static std::once_flag installed;
  std::call_once(installed, [] { registry().previous = XSetErrorHandler(keep_error); });
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  std::lock_guard lock(registry().mutex);
  registry().connections.emplace_back(display, false);
  return std::unique_ptr<XConnection>(new XConnection(display));
}

XConnection::~XConnection() {
  XCloseDisplay(display_);
  auto& errors = registry();
  std::lock_guard lock(errors.mutex);
  std::erase_if(errors.connections, [this](const auto& entry) { return entry.first == display_; });
}

bool XConnection::take_error() {
  XSync(display_, False);
  std::lock_guard lock(registry().mutex);
  for (auto& [connection, failed] : registry().connections) {
    if (connection == display_) return std::exchange(failed, false);
  }
  return false;
}

XkbLayout::XkbLayout(Display* display) : display_(display) {
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display_, &opcode, &event_base_, &error_base, &major, &minor)) {
    event_base_ = -1;
    follow_group();
    return;
  }
  constexpr unsigned long kLayoutEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  XkbSelectEvents(display_, XkbUseCoreKbd, kLayoutEvents, kLayoutEvents);
  XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                        XkbGroupStateMask);
  XkbStateRec state{};
  if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) group_ = state.group;
  reload();
}

XkbLayout::~XkbLayout() {
  if (keymap_ != nullptr) XkbFreeKeyboard(keymap_, 0, True);
}

void XkbLayout::reload() {
  if (keymap_ != nullptr) XkbFreeKeyboard(keymap_, 0, True);
  keymap_ = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
  follow_group();
}

// The codes depend on every key of the group at once.
void XkbLayout::follow_group() {
  LayoutKeysyms keysyms{};
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    keysyms[key] = keysym(static_cast<unsigned>(key + kFirstKeycode));
  }
  codes_ = virtual_keys_of(keysyms);
}

bool XkbLayout::handle(const XEvent& event) {
  if (event_base_ < 0 || event.type != event_base_) return false;
  const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
  switch (xkb.any.xkb_type) {
    case XkbStateNotify:
      if (group_ != xkb.state.group) {
        group_ = xkb.state.group;
        follow_group();
      }
      break;
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
      reload();
      break;
    default:
      break;
  }
  return true;
}

std::uint16_t XkbLayout::code(unsigned keycode) const {
  if (keycode < kFirstKeycode || keycode - kFirstKeycode >= kLinuxKeyCount) return 0;
  return codes_[keycode - kFirstKeycode];
}

std::uint32_t XkbLayout::keysym_of_code(std::uint16_t code) const {
  if (code == 0) return 0;
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    if (codes_[key] == code) return keysym(static_cast<unsigned>(key + kFirstKeycode));
  }
  return 0;
}

std::uint32_t XkbLayout::keysym(unsigned keycode) const {
  if (keymap_ == nullptr || keymap_->map == nullptr || keycode < keymap_->min_key_code ||
      keycode > keymap_->max_key_code) {
    return 0;
  }
  int groups = XkbKeyNumGroups(keymap_, keycode);
  if (groups == 0) return 0;
  int group = group_;
  if (group >= groups) {
    unsigned info = XkbKeyGroupInfo(keymap_, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
      case XkbClampIntoRange:
        group = groups - 1;
        break;
      case XkbRedirectIntoRange:
        group = XkbOutOfRangeGroupNumber(info);
        if (group >= groups) group = 0;
        break;
      default:
        group %= groups;
        break;
    }
  }
  return static_cast<std::uint32_t>(XkbKeySymEntry(keymap_, keycode, 0, group));
}

}  // namespace nubrel::platform::input::detail
