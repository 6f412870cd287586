// The radio inside the running client: its context over `Native`, the page's radio commands,
// and the station refresh that the events stream and the radio poller call.
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "base/runtime.h"
#include "platform/dialogs/file_chooser.h"
#include "radio/radio_context.h"

namespace nubrel::app {

class RadioWiring {
 public:
  // `post_to_main` runs the GTK file chooser on the main thread.
  RadioWiring(Runtime& runtime, platform::dialogs::PostToMain post_to_main);

  // The refresh, for the services filled before set-up; it runs only once `attach` has been.
  void fill_services(AppServices& services);
  // Once `Native` exists, before any command or task runs.
  void attach(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services);
  Status register_commands(CommandRegistry& registry);

 private:
  Runtime& runtime_;
  platform::dialogs::PostToMain post_to_main_;
  std::shared_ptr<radio::RadioContext> context_;
};

}  // namespace nubrel::app
