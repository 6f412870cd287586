#include "app/run_app.h"
#include "base/page_names.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/app_core.h"
#include "app/context_thread.h"
#include "app/dispatcher.h"
#include "audio-engine/engine.h"
#include "base/runtime.h"
#include "platform/install/install_location.h"
#include "platform/install/program_restart.h"
#include "platform/install/tree_swap.h"
#include "platform/livekit/room_client.h"
#include "platform/process/own_process.h"
#include "platform/process/stale_instances.h"
#include "platform/shell/shell.h"
#include "platform/shell/single_instance.h"
#include "ui/asset_resolver.h"
#include "ui/page_permissions.h"

#ifdef NUBREL_TEST_HOOKS
#include "app/test_hooks.h"
#endif

namespace nubrel::app {

namespace {

using platform::shell::SecondStart;
using platform::shell::SingleInstance;

// One name per user, whatever the environment says.
std::string instance_name() {
#ifdef NUBREL_TEST_HOOKS
  return platform::shell::program_instance_name(test_hooks::instance_scope());
#else
  return platform::shell::program_instance_name({});
#endif
}

std::string current_folder() {
  std::error_code failed;
  auto folder = std::filesystem::current_path(failed);
  return failed ? std::string() : folder.string();
}

// An update swap that stopped midway is finished before any library loads, and the new program
// then runs in place of this one, whichever version this one is.
void finish_interrupted_swap() {
  const auto install = platform::install::running_install();
  if (install.kind != platform::install::InstallKind::user_prefix) return;
  auto finished = platform::install::finish_interrupted_update(install.prefix);
  if (!finished.ok()) {
    std::fprintf(stderr, "nubrel: an interrupted update at %s could not be finished\n", install.prefix.c_str());
    return;
  }
  if (*finished) platform::install::restart_program(install.executable);
}

int hand_over(const SingleInstance& running, const std::vector<std::string>& args) {
  auto handed = running.hand_over(args, current_folder());
  if (!handed.ok()) {
    std::fprintf(stderr, "Nubrel is already running but could not be handed this start's arguments: %s\n",
                 handed.error().text().c_str());
  }
  return 0;
}

platform::shell::ShellConfig shell_config(const ui::AppContext& context) {
  platform::shell::ShellConfig config;
  config.app_id = context.config.identifier;
  config.scheme = ui::kAppScheme;
  config.host = ui::kAppHost;
  config.windows = context.config.windows;
  config.serve = [&context](std::string_view path) {
    return ui::resolve_asset(context.assets, context.config.content_security_policy, path);
  };
  config.admit = [](std::string_view name, std::string_view window, bool local) {
    return ui::authorize_page_command(name, {window, local});
  };
  config.opener_allows = ui::opener_allows;
  config.devtools = context.config.devtools;
  config.icon_width = context.icon.width;
  config.icon_height = context.icon.height;
  config.icon_rgba = context.icon.rgba;
#ifdef NUBREL_TEST_HOOKS
  test_hooks::apply(config);
#endif
  return config;
}

}  // namespace

AppExit run_app(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // Without the name (no socket at all) the program runs on, as when no instance is known.
  auto claimed = SingleInstance::claim(instance_name());
  std::unique_ptr<SingleInstance> instance = claimed.ok() ? std::move(*claimed) : nullptr;
  if (instance && !instance->first()) return {hand_over(*instance, args)};
  if (instance) {
    const auto holds_lock = [&instance](int pid) { return instance->held_by(pid); };
    const auto executable = platform::process::own_executable_path();
    platform::process::terminate_stale_instances(executable, holds_lock);
  }
  finish_interrupted_swap();
  platform::livekit::load_room_client_library();
  audio_engine::load_noise_suppressor_library();

  auto context = build_app_context(ui::kPageAssets);
  if (!context.ok()) {
    std::fprintf(stderr, "%s\n", context.error().text().c_str());
    return {101};
  }

  Runtime runtime;
  auto registry = std::make_shared<CommandRegistry>();
  Dispatcher dispatcher(registry, [&runtime] { return runtime.task_executor(); });
  platform::shell::Shell shell(shell_config(*context));
  AppCore core(registry, runtime, context->config, args);

  auto second_start = [&shell, &core](const SecondStart& start) {
#ifdef NUBREL_TEST_HOOKS
    test_hooks::trace("second-instance " + std::to_string(start.args.size()));
    (void)shell.emit(page_event::test_second_instance, nlohmann::json{{"args", start.args.size()}}.dump());
#endif
    core.second_instance(start.args);
  };
  platform::shell::ShellCallbacks callbacks;
  // Second starts are taken only once set-up has run; until then they wait in the socket's queue.
  callbacks.setup = [&core, &instance, &shell, second_start](platform::shell::Shell& running) -> Status {
    NUBREL_TRY_STATUS(core.setup(running));
    if (instance) {
      instance->listen([&shell, second_start](SecondStart start) {
        shell.post([second_start, start = std::move(start)] { second_start(start); });
      });
    }
    return {};
  };
  callbacks.invoke = [&dispatcher](const platform::shell::CommandCall& call) {
    return dispatcher.invoke_handler(call);
  };
  callbacks.window_event = [&shell, &core](std::string_view label, platform::shell::WindowEvent event) {
    // The overlay is only ever hidden, so it can be shown again as it was configured.
    if (label != kMainWindow && event == platform::shell::WindowEvent::close_requested) {
      (void)shell.hide(label);
      return;
    }
    core.window_event(label, event);
  };
  auto status = shell.run(argc, argv, std::move(callbacks));
  auto restart = core.program_to_restart();
  if (restart) shell.end_web_processes();
  instance.reset();
  core.stop();
  runtime.stop();
  if (!status.ok()) {
    std::fprintf(stderr, "Nubrel runtime could not start: %s\n", status.error().text().c_str());
    return {101};
  }
  return {*status, restart};
}

}  // namespace nubrel::app
