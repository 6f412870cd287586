// The application core inside the shell's run: set-up, window events, the tray, deep links and
// second starts, with the shared state it builds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio_wiring.h"
#include "app/command_registry.h"
#include "app/deep_links.h"
#include "app/input_threads.h"
#include "app/native.h"
#include "app/radio_wiring.h"
#include "app/service_wiring.h"
#include "app/setup.h"
#include "base/runtime.h"
#include "platform/shell/shell.h"
#include "ui/app_config.h"

namespace nubrel::app {

class AppCore {
 public:
  // `runtime` runs every task and outlives the core.
  AppCore(std::shared_ptr<CommandRegistry> registry, Runtime& runtime, const ui::AppConfig& config,
          std::vector<std::string> args);

  // Stops and joins the threads the core started: input first, then the audio engine's. Main
  // thread, after the event loop and before the runtime: the capture pump waits on tasks to hand
  // frames to the rooms.
  void stop();

  // The shell's callbacks; all on the main thread.
  Status setup(platform::shell::Shell& shell);
  void second_instance(const std::vector<std::string>& args);
  void window_event(std::string_view label, platform::shell::WindowEvent event);

  // The program an update installed, to be started in place of this process once the run has
  // ended; none when the run ended otherwise.
  std::optional<std::filesystem::path> program_to_restart() const;

 private:
  std::shared_ptr<CommandRegistry> registry_;
  Runtime& runtime_;
  const ui::AppConfig& config_;
  DeepLinks deep_links_;
  std::shared_ptr<ServiceWiring> service_;
  std::shared_ptr<AppHandle> app_;
  std::shared_ptr<AppServices> services_;
  std::shared_ptr<Native> native_;
  // The engine's start until set-up finishes it into `audio_`.
  std::shared_ptr<audio_engine::StartingEngine> starting_;
  std::shared_ptr<audio_engine::RunningEngine> audio_;
  std::shared_ptr<RadioWiring> radio_;
  // Last, so the input threads stop first when the core goes.
  std::unique_ptr<InputThreads> input_;
};

}  // namespace nubrel::app
