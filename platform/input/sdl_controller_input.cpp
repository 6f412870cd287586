// SDL's joystick layer needs no window: its events come without focus once background events
// are allowed. Each button change is reported as the whole set of buttons down, the way a
// controller's report reads.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <vector>

#include "platform/input/device_links.h"
#include "platform/input/input_sources.h"

namespace nubrel::platform::input {

namespace {

// Button numbers of the controller code space go up to 255.
constexpr int kMaxButtons = 255;
// SDL has no descriptor to wait on; a short period keeps a press's delay below a frame.
constexpr auto kPollPeriod = std::chrono::milliseconds(4);
// With no controller attached only an arrival can come, and an idle client should not wake more
// than a few times a second for it.
constexpr auto kArrivalPollPeriod = std::chrono::milliseconds(250);

struct OpenController {
  SDL_Joystick* joystick = nullptr;
  std::string text;
  std::string name;
  std::vector<std::uint16_t> buttons_down;  // ascending
};

// Its node's by-id link, else its path, else its GUID (virtual devices have no path).
std::string stable_text(SDL_Joystick* joystick) {
  if (const char* path = SDL_JoystickPath(joystick); path != nullptr && *path != '\0') {
    if (auto link = by_id_link(path)) return *link;
    return path;
  }
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
  return guid;
}

}  // namespace

struct ControllerInput::Impl {
  mutable std::mutex mutex;  // guards the texts that devices() reads
  std::map<SDL_JoystickID, OpenController> controllers;
  std::vector<SDL_JoystickID> arrival_order;

  ~Impl() {
    for (auto& [id, controller] : controllers) SDL_JoystickClose(controller.joystick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  void attach(int device_index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id < 0 || controllers.contains(id)) return;
    SDL_Joystick* joystick = SDL_JoystickOpen(device_index);
    if (joystick == nullptr) return;
    std::string text = stable_text(joystick);
    const char* name = SDL_JoystickName(joystick);
    std::string shown = name != nullptr && *name != '\0' ? name : text;
    std::lock_guard lock(mutex);
    controllers[id] = OpenController{joystick, std::move(text), std::move(shown), {}};
    arrival_order.push_back(id);
  }

  void detach(SDL_JoystickID id, const ChangeSink& sink) {
    auto found = controllers.find(id);
    if (found == controllers.end()) return;
    SDL_JoystickClose(found->second.joystick);
    std::string text = std::move(found->second.text);
    {
      std::lock_guard lock(mutex);
      controllers.erase(found);
      std::erase(arrival_order, id);
    }
    // Whoever learns of the removal no longer finds the device listed.
    sink(DeviceRemoved{text});
  }

  void button(SDL_JoystickID id, int index, bool pressed, const ChangeSink& sink) {
    auto found = controllers.find(id);
    if (found == controllers.end() || index < 0 || index >= kMaxButtons) return;
    auto& down = found->second.buttons_down;
    auto number = static_cast<std::uint16_t>(index + 1);
    auto at = std::lower_bound(down.begin(), down.end(), number);
    bool was_down = at != down.end() && *at == number;
    if (pressed && !was_down) down.insert(at, number);
    if (!pressed && was_down) down.erase(at);
    sink(ControllerReport{found->second.text, down});
  }

  void dispatch(const SDL_Event& event, const ChangeSink& sink) {
    switch (event.type) {
      case SDL_JOYDEVICEADDED:
        attach(event.jdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        detach(event.jdevice.which, sink);
        break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
        button(event.jbutton.which, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN, sink);
        break;
      default:
        break;
    }
  }
};

ControllerInput::ControllerInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ControllerInput::~ControllerInput() = default;

Result<std::unique_ptr<ControllerInput>> ControllerInput::open() {
  // The program keeps its own SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return error(errc::controller_input_unavailable);
  // Only buttons count; sticks would wake the thread for nothing.
  for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  auto impl = std::make_unique<Impl>();
  // Controllers already attached when another part of the program started the layer first
  // send no arrival of their own.
  for (int index = 0; index < SDL_NumJoysticks(); ++index) impl->attach(index);
  return std::unique_ptr<ControllerInput>(new ControllerInput(std::move(impl)));
}

void ControllerInput::run(std::stop_token stop, const ChangeSink& sink) {
  std::mutex pause_mutex;
  std::condition_variable_any pause;
  while (!stop.stop_requested()) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      impl_->dispatch(event, sink);
    }
    // A stop wakes the wait at once, so the longer period never delays shutdown.
    std::unique_lock lock(pause_mutex);
    pause.wait_for(lock, stop, impl_->controllers.empty() ? kArrivalPollPeriod : kPollPeriod,
                   [] { return false; });
  }
}

std::vector<ListedDevice> ControllerInput::devices() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<ListedDevice> listed;
  for (auto id : impl_->arrival_order) {
    const auto& controller = impl_->controllers.at(id);
    listed.push_back({controller.text, controller.name});
  }
  return listed;
}

}  // namespace nubrel::platform::input
