// A `Native` over recording fakes, its services and a single-threaded loop to run its tasks.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "app/app_services.h"
#include "app/native.h"
#include "app/testing/fake_engine.h"
#include "app/testing/network_id.h"
#include "app/testing/recording_app.h"
#include "service/testing/memory_credential_store.h"

namespace nubrel::app::testing {

inline Timing quick_timing() {
  using std::chrono::milliseconds;
  Timing timing;
  timing.control_state_period = milliseconds(1);
  timing.update_check_period = milliseconds(1);
  timing.radio_poll_period = milliseconds(1);
  timing.telemetry_period = milliseconds(1);
  timing.telemetry_stats_limit = milliseconds(5);
  timing.window_save_delay = milliseconds(1);
  return timing;
}

struct NativeFixture {
  boost::asio::io_context io;
  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<radio::RadioRuntime> radio = std::make_shared<radio::RadioRuntime>(1.0f);
  std::shared_ptr<AppServices> services = make_services();
  nubrel::service::testing::MemoryCredentialStore store;
  std::shared_ptr<Native> native;

  explicit NativeFixture(settings::Preferences prefs = settings::default_preferences(), std::optional<service::Session> session = std::nullopt) {
    auto service = std::make_shared<service::ServiceState>("https://127.0.0.1:8443", services->timing, store,
                                                  io.get_executor(), std::move(session), service::AccountHooks{});
    native = std::make_shared<Native>(
        NativeParts{app, std::move(service), building(engine), radio, std::move(prefs), {}});
  }

  // Closing the engine's channels ends forwarders still waiting on them, which would otherwise
  // keep `Native` and themselves alive through the channel.
  ~NativeFixture() {
    engine->transmit.reset();
    engine->voice.reset();
    io.restart();
    io.poll();
  }

  void spawn(Task<void> task) { boost::asio::co_spawn(io, std::move(task), boost::asio::detached); }

  void run(Task<void> task) {
    spawn(std::move(task));
    io.restart();
    io.run();
  }

  // Runs the loop until `done` holds; a bound only against a hang, never a measurement.
  bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    io.restart();
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      io.run_for(std::chrono::milliseconds(5));
      io.restart();
    }
    return true;
  }

 private:
  std::shared_ptr<AppServices> make_services() {
    auto made = std::make_shared<AppServices>();
    made->timing = quick_timing();
    made->blocking = io.get_executor();
    made->spawn = [this](std::string, Task<void> task) { spawn(std::move(task)); };
    return made;
  }
};

}  // namespace nubrel::app::testing
