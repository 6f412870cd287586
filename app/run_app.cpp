#include "app/run_app.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/app_core.h"
#include "app/context_thread.h"
#include "app/dispatcher.h"
#include "app/instance_lock.h"
#include "app/stale_processes.h"
#include "base/runtime.h"
#include "platform/shell/shell.h"
#include "ui/asset_resolver.h"
#include "ui/page_permissions.h"

#ifdef NUBREL_TEST_HOOKS
#include "app/test_hooks.h"
#endif

namespace nubrel::app {

namespace {

void end_stale_copies() {
  auto path = instance_lock_path();
  if (!path.ok()) return;
  auto first = acquire_instance_lock(*path);
  if (first.ok() && *first) terminate_stale_instances(own_executable_path());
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
#ifdef NUBREL_TEST_HOOKS
  test_hooks::apply(config);
#endif
  return config;
}

}  // namespace

int run_app(int argc, char** argv) {
  end_stale_copies();

  auto context = build_app_context(ui::kPageAssets);
  if (!context.ok()) {
    std::fprintf(stderr, "%s\n", context.error().text().c_str());
    return 101;
  }

  Runtime runtime;
  auto registry = std::make_shared<CommandRegistry>();
  Dispatcher dispatcher(registry, [&runtime] { return runtime.task_executor(); });
  platform::shell::Shell shell(shell_config(*context));
  AppCore core(registry, runtime, context->config, std::vector<std::string>(argv, argv + argc));

  platform::shell::ShellCallbacks callbacks;
  callbacks.setup = [&core](platform::shell::Shell& running) { return core.setup(running); };
  callbacks.invoke = [&dispatcher](const platform::shell::CommandCall& call) {
    return dispatcher.invoke_handler(call);
  };
  callbacks.second_instance = [&shell, &core](std::vector<std::string> args, std::string) {
#ifdef NUBREL_TEST_HOOKS
    test_hooks::trace("second-instance " + std::to_string(args.size()));
    (void)shell.emit("test-second-instance", nlohmann::json{{"args", args.size()}}.dump());
#endif
    core.second_instance(args);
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
  runtime.stop();
  if (!status.ok()) {
    std::fprintf(stderr, "Nubrel runtime could not start: %s\n", status.error().text().c_str());
    return 101;
  }
  return *status;
}

}  // namespace nubrel::app
