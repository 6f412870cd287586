// XInput 2.2 raw events on the root window come whatever window has the focus, even under
// another client's grab. Raw events never repeat, and they also pass releases of keys that are
// not down: the engine keeps the held set.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/input/detail/x_connection.h"
#include "platform/input/device_links.h"
#include "platform/input/input_sources.h"
#include "platform/input/mouse_buttons.h"

namespace nubrel::platform::input {

namespace {

struct KnownDevice {
  int id = 0;
  std::string text;
  std::string name;
};

struct HeldKey {
  int device = 0;
  unsigned keycode = 0;
  std::uint16_t code = 0;
};

bool is_slave(int use) {
  return use == XISlaveKeyboard || use == XISlavePointer || use == XIFloatingSlave;
}

std::optional<std::string> device_node(Display* display, int device) {
  Atom property = XInternAtom(display, "Device Node", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XIGetProperty(display, device, property, 0, 1024, False, XA_STRING, &type, &format, &items,
                    &remaining, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::string> node;
  if (data != nullptr && type == XA_STRING && format == 8 && items > 0) {
    node.emplace(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return node;
}

// The by-id link of the node the server reads, else the device's name.
std::string stable_text(Display* display, int device, const char* name) {
  if (auto node = device_node(display, device)) {
    if (auto link = by_id_link(*node)) return *link;
  }
  return name;
}

// Two devices of one name and no link are told apart by a number, " #2" on, so the one that
// comes first (in the server's order at start) keeps the text a binding may have stored.
std::string distinct_text(const std::string& text, const std::vector<KnownDevice>& known) {
  auto used = [&known](const std::string& candidate) {
    return std::any_of(known.begin(), known.end(),
                       [&](const auto& d) { return d.text == candidate; });
  };
  if (!used(text)) return text;
  for (int number = 2;; ++number) {
    std::string numbered = text + " #" + std::to_string(number);
    if (!used(numbered)) return numbered;
  }
}

}  // namespace

struct DesktopInput::Impl {
  std::unique_ptr<detail::XConnection> connection;
  int xi_opcode = 0;
  std::unique_ptr<detail::XkbLayout> layout;
  int wake_fd = -1;
  mutable std::mutex devices_mutex;
  std::vector<KnownDevice> devices;  // enabled slaves, in the server's order
  std::vector<HeldKey> held_keys;    // the run thread's own

  ~Impl() {
    layout.reset();
    if (wake_fd >= 0) ::close(wake_fd);
  }

  Display* display() const { return connection->display(); }

  Status select_events() {
    int event = 0, first_error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display(), "XInputExtension", &xi_opcode, &event, &first_error) ||
        XIQueryVersion(display(), &major, &minor) != Success || major * 100 + minor < 202) {
      return error(errc::raw_input_unavailable);
    }
    // Raw events on the masters come once each, with the slave as source; hierarchy changes
    // are only given for every device.
    unsigned char raw_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(raw_bits, XI_RawKeyPress);
    XISetMask(raw_bits, XI_RawKeyRelease);
    XISetMask(raw_bits, XI_RawButtonPress);
    XISetMask(raw_bits, XI_RawButtonRelease);
    unsigned char hierarchy_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy_bits, XI_HierarchyChanged);
    XIEventMask masks[] = {{XIAllMasterDevices, sizeof(raw_bits), raw_bits},
                           {XIAllDevices, sizeof(hierarchy_bits), hierarchy_bits}};
    XISelectEvents(display(), DefaultRootWindow(display()), masks, 2);
    if (connection->take_error()) return error(errc::raw_input_unavailable);
    return {};
  }

  void load_devices() {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display(), XIAllDevices, &count);
    std::vector<KnownDevice> found;
    for (int i = 0; i < count; ++i) {
      if (is_slave(info[i].use) && info[i].enabled) {
        std::string text = stable_text(display(), info[i].deviceid, info[i].name);
        found.push_back({info[i].deviceid, distinct_text(text, found), info[i].name});
      }
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
    std::lock_guard lock(devices_mutex);
    devices = std::move(found);
  }

  // Events may come from a device the hierarchy has not announced yet.
  std::string text_of(int id) {
    {
      std::lock_guard lock(devices_mutex);
      for (const auto& device : devices) {
        if (device.id == id) return device.text;
      }
    }
    add_device(id);
    std::lock_guard lock(devices_mutex);
    for (const auto& device : devices) {
      if (device.id == id) return device.text;
    }
    return {};
  }

  void add_device(int id) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display(), id, &count);
    if (info == nullptr) return;
    if (count == 1 && is_slave(info->use) && info->enabled) {
      std::string text = stable_text(display(), id, info->name);
      std::lock_guard lock(devices_mutex);
      if (std::none_of(devices.begin(), devices.end(), [id](const auto& d) { return d.id == id; })) {
        devices.push_back({id, distinct_text(text, devices), info->name});
      }
    }
    XIFreeDeviceInfo(info);
  }

  std::optional<std::string> remove_device(int id) {
    std::lock_guard lock(devices_mutex);
    auto found = std::find_if(devices.begin(), devices.end(), [id](const auto& d) { return d.id == id; });
    if (found == devices.end()) return std::nullopt;
    std::string text = std::move(found->text);
    devices.erase(found);
    return text;
  }

  void on_hierarchy(const XIHierarchyEvent& event, const ChangeSink& sink) {
    for (int i = 0; i < event.num_info; ++i) {
      const XIHierarchyInfo& info = event.info[i];
      if (info.flags & (XISlaveRemoved | XIDeviceDisabled)) {
        std::erase_if(held_keys,
                      [&info](const HeldKey& key) { return key.device == info.deviceid; });
        if (auto text = remove_device(info.deviceid)) sink(DeviceRemoved{*text});
      } else if ((info.flags & (XISlaveAdded | XIDeviceEnabled)) && is_slave(info.use) &&
                 info.enabled) {
        add_device(info.deviceid);
      }
    }
  }

  // A key keeps the code of its press until its release, whatever the layout did meanwhile.
  std::uint16_t code_of_key(int device, unsigned keycode, bool pressed) {
    auto held = std::find_if(held_keys.begin(), held_keys.end(), [&](const HeldKey& key) {
      return key.device == device && key.keycode == keycode;
    });
    std::uint16_t code = layout->code(keycode);
    if (held != held_keys.end()) {
      if (!pressed) code = held->code;
      held_keys.erase(held);
    }
    if (pressed && code != 0) held_keys.push_back({device, keycode, code});
    return code;
  }

  void on_raw(int type, const XIRawEvent& raw, const ChangeSink& sink) {
    bool pressed = type == XI_RawKeyPress || type == XI_RawButtonPress;
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
      std::uint16_t code = code_of_key(raw.sourceid, static_cast<unsigned>(raw.detail), pressed);
      if (code == 0) return;
      std::string device = text_of(raw.sourceid);
      sink(KeyChange{device, code, pressed});
    } else {
      auto button = mouse_button_index(static_cast<unsigned>(raw.detail));
      if (!button) return;
      std::string device = text_of(raw.sourceid);
      sink(MouseButtonChange{device, *button, pressed});
    }
  }

  void dispatch(XEvent& event, const ChangeSink& sink) {
    if (layout->handle(event)) return;
    if (event.type != GenericEvent || event.xcookie.extension != xi_opcode) return;
    if (!XGetEventData(display(), &event.xcookie)) return;
    int type = event.xcookie.evtype;
    if (type == XI_HierarchyChanged) {
      on_hierarchy(*static_cast<XIHierarchyEvent*>(event.xcookie.data), sink);
    } else if (type == XI_RawKeyPress || type == XI_RawKeyRelease || type == XI_RawButtonPress ||
               type == XI_RawButtonRelease) {
      on_raw(type, *static_cast<XIRawEvent*>(event.xcookie.data), sink);
    }
    XFreeEventData(display(), &event.xcookie);
  }
};

DesktopInput::DesktopInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopInput::~DesktopInput() = default;

Result<std::unique_ptr<DesktopInput>> DesktopInput::open() {
  auto impl = std::make_unique<Impl>();
  impl->connection = detail::XConnection::open();
  if (!impl->connection) return error(errc::input_window_unavailable);
  impl->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->wake_fd < 0) return error(errc::input_window_unavailable);
  NUBREL_TRY_STATUS(impl->select_events());
  impl->layout = std::make_unique<detail::XkbLayout>(impl->display());
  impl->load_devices();
  return std::unique_ptr<DesktopInput>(new DesktopInput(std::move(impl)));
}

void DesktopInput::run(std::stop_token stop, const ChangeSink& sink) {
  Impl& x = *impl_;
  std::stop_callback wake(stop, [&x] {
    std::uint64_t one = 1;
    (void)::write(x.wake_fd, &one, sizeof(one));
  });
  pollfd watched[] = {{ConnectionNumber(x.display()), POLLIN, 0}, {x.wake_fd, POLLIN, 0}};
  while (!stop.stop_requested()) {
    while (XPending(x.display()) > 0 && !stop.stop_requested()) {
      XEvent event;
      XNextEvent(x.display(), &event);
      x.dispatch(event, sink);
    }
    if (stop.stop_requested()) break;
    ::poll(watched, 2, -1);
  }
}

std::vector<ListedDevice> DesktopInput::devices() const {
  std::lock_guard lock(impl_->devices_mutex);
  std::vector<ListedDevice> listed;
  for (const auto& device : impl_->devices) listed.push_back({device.text, device.name});
  return listed;
}

}  // namespace nubrel::platform::input
