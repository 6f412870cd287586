// Raw input on a message-only window of the thread that opens the source: WM_INPUT comes for
// every keyboard and mouse whichever window has the focus (RIDEV_INPUTSINK), a removal as
// WM_INPUT_DEVICE_CHANGE (RIDEV_DEVNOTIFY). A held key repeats, and releases of keys that are
// not down pass too: the engine keeps the held set. Raw input reports a key by its virtual-key
// code in the current layout, which is already our code. Controllers come through SDL.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/wide_text.h"
#include "platform/input/input_sources.h"
#include "platform/input/mouse_buttons.h"

namespace nubrel::platform::input {

namespace {

constexpr wchar_t kClassName[] = L"NubrelInput";
constexpr USHORT kGenericDesktopPage = 1;
constexpr USHORT kMouseUsage = 2;
constexpr USHORT kKeyboardUsage = 6;

// Its device interface path ("\\?\HID#VID_046D&PID_C52B#..."), the same across restarts and
// replugs into the same port; empty when it cannot be read.
std::string interface_path(HANDLE device) {
  UINT size = 0;
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &size) != 0 || size == 0) return {};
  std::wstring path(size + 1, L'\0');
  UINT capacity = size + 1;
  if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, path.data(), &capacity) ==
      static_cast<UINT>(-1)) {
    return {};
  }
  path.resize(size);
  while (!path.empty() && path.back() == L'\0') path.pop_back();
  return files::utf8_from_wide(path);
}

// The usages are registered together or not at all.
bool register_raw_input(HWND target, DWORD flags) {
  const RAWINPUTDEVICE devices[] = {
      {kGenericDesktopPage, kMouseUsage, flags, target},
      {kGenericDesktopPage, kKeyboardUsage, flags, target},
  };
  return RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
}

}  // namespace

struct DesktopInput::Impl {
  HWND window = nullptr;
  const ChangeSink* sink = nullptr;  // while run() runs
  // The run thread's own: each device's path as read while it was there, since a removed
  // device's path can no longer be read.
  std::map<HANDLE, std::string> paths;

  ~Impl() {
    if (window == nullptr) return;
    register_raw_input(nullptr, RIDEV_REMOVE);
    DestroyWindow(window);
  }

  const std::string& path_of(HANDLE device) {
    auto known = paths.find(device);
    if (known == paths.end()) known = paths.emplace(device, interface_path(device)).first;
    return known->second;
  }

  void on_input(HRAWINPUT handle) {
    UINT size = 0;
    if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0) return;
    // RAWINPUT holds 64-bit fields.
    std::vector<std::uint64_t> buffer((size + 7) / 8);
    if (GetRawInputData(handle, RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1)) {
      return;
    }
    const auto& input = *reinterpret_cast<const RAWINPUT*>(buffer.data());
    if (sink == nullptr) return;
    if (input.header.dwType == RIM_TYPEKEYBOARD) {
      const RAWKEYBOARD& key = input.data.keyboard;
      (*sink)(KeyChange{path_of(input.header.hDevice), key.VKey, (key.Flags & RI_KEY_BREAK) == 0});
    } else if (input.header.dwType == RIM_TYPEMOUSE) {
      for (const auto& change : raw_button_changes(input.data.mouse.usButtonFlags)) {
        (*sink)(MouseButtonChange{path_of(input.header.hDevice), change.button, change.pressed});
      }
    }
  }

  void on_device_change(WPARAM change, HANDLE device) {
    if (change == GIDC_ARRIVAL) {
      path_of(device);
      return;
    }
    if (change != GIDC_REMOVAL) return;
    std::string path = path_of(device);
    paths.erase(device);
    if (sink != nullptr) (*sink)(DeviceRemoved{path});
  }
};

namespace {

// A failure that escaped into the system would leave the message loop in an unknown state: it
// ends the process instead.
LRESULT CALLBACK raw_input_window_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept {
  auto* impl = reinterpret_cast<DesktopInput::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl != nullptr) {
    if (message == WM_INPUT) {
      impl->on_input(reinterpret_cast<HRAWINPUT>(lparam));
    } else if (message == WM_INPUT_DEVICE_CHANGE) {
      impl->on_device_change(wparam, reinterpret_cast<HANDLE>(lparam));
    }
  }
  // It also frees what WM_INPUT left.
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

DesktopInput::DesktopInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopInput::~DesktopInput() = default;

Result<std::unique_ptr<DesktopInput>> DesktopInput::open() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = raw_input_window_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kClassName;
  // A second source finds the class already registered, and uses it.
  RegisterClassW(&window_class);
  auto impl = std::make_unique<Impl>();
  impl->window = CreateWindowExW(0, kClassName, kClassName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
  if (impl->window == nullptr) return error(errc::input_window_unavailable);
  SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  if (!register_raw_input(impl->window, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY)) {
    DestroyWindow(std::exchange(impl->window, nullptr));
    return error(errc::raw_input_unavailable);
  }
  return std::unique_ptr<DesktopInput>(new DesktopInput(std::move(impl)));
}

void DesktopInput::run(std::stop_token stop, const ChangeSink& sink) {
  Impl& raw = *impl_;
  raw.sink = &sink;
  // GetMessageW answers 0 for WM_QUIT, also when it comes from another thread.
  std::stop_callback quit(stop, [window = raw.window] { PostMessageW(window, WM_QUIT, 0, 0); });
  MSG message;
  while (!stop.stop_requested() && GetMessageW(&message, raw.window, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  raw.sink = nullptr;
}

std::vector<ListedDevice> DesktopInput::devices() const {
  UINT count = 0;
  if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return {};
  std::vector<RAWINPUTDEVICELIST> list(count);
  UINT filled = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
  if (filled == static_cast<UINT>(-1)) return {};
  list.resize(filled);
  std::vector<ListedDevice> listed;
  for (const auto& device : list) {
    if (device.dwType != RIM_TYPEKEYBOARD && device.dwType != RIM_TYPEMOUSE) continue;
    // Raw input gives a device no name of its own.
    std::string path = interface_path(device.hDevice);
    listed.push_back({path, path});
  }
  return listed;
}

}  // namespace nubrel::platform::input
