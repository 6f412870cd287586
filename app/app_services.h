// The operations of other subsystems that set-up, the background tasks and the overlay commands
// call, with the periods they wait and where their tasks run. Each subsystem plugs in its own.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/timing.h"
#include "input-engine/input_device.h"
#include "settings/preferences_store.h"

namespace nubrel::app {

struct Native;

template <class T>
using Task = boost::asio::awaitable<T>;

struct AppServices {
  Timing timing;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  boost::asio::any_io_executor blocking;
  // Starts a task on the runtime; its handle is dropped.
  std::function<void(std::string name, Task<void> task)> spawn;

  // Service client and account.
  std::function<Task<Status>(std::shared_ptr<Native>)> refresh_organizations;
  std::function<Task<Result<Json>>(std::shared_ptr<Native>, std::string method, std::string path,
                                   std::optional<Json> body)>
      api_request;
  std::function<Task<void>(std::shared_ptr<Native>)> events_socket;
  // Builds the updater from the application configuration and checks once: the version of an
  // available update, nothing, or the failure of either step.
  std::function<Task<Result<std::optional<std::string>>>()> check_for_update;

  // Radio.
  std::function<Task<void>(std::shared_ptr<Native>)> refresh_radio_state;

  // Preferences store: the one save of the record held in `Native`, with an edit that reaches
  // the memory only once it is on disk.
  std::function<Status(Native&, const settings::PreferencesEdit&)> write_preferences;
  // Told after each save of a record from the page.
  std::function<void(Native&)> preferences_saved = [](Native&) {};

  // Input engine: the keyboards, mice and controllers it reads now.
  std::function<std::vector<input_engine::InputDevice>()> list_input_devices = [] {
    return std::vector<input_engine::InputDevice>();
  };
};

}  // namespace nubrel::app
