// The service client inside the running client: the credential store and the service state that
// set-up builds, the account state over `Native`, the real service operations of `AppServices`
// and the page's account, service and update commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "base/guarded.h"
#include "base/posted_call.h"
#include "platform/install/install_location.h"
#include "platform/keychain/credential_store.h"
#include "service/account_state.h"
#include "service/update_commands.h"
#include "ui/app_config.h"

namespace nubrel::app {

class ServiceWiring {
 public:
  // `updater` for the service the program talks to; `to_main` runs work on the main thread, where
  // `open_url` hands an address to the system browser and the overlay is hidden.
  ServiceWiring(const ui::AppConfig& config, ui::UpdaterSettings updater, boost::asio::any_io_executor blocking,
                PostToOwner to_main, std::function<Status(const std::string& url)> open_url);
  ~ServiceWiring();

  // Set-up's steps, in its order: the store and what it holds, then the service state.
  std::optional<service::Session> read_stored_session();
  Result<std::shared_ptr<service::ServiceState>> make_service_state(const std::string& api_base, const Timing& timing,
                                                           std::optional<service::Session> stored);

  // Once `Native` exists, before any command or task runs.
  void attach(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services);

  void fill_services(AppServices& services);
  Status register_commands(CommandRegistry& registry);

  // Set once an update has installed a new program and ended the run.
  std::optional<std::filesystem::path> program_to_restart() const { return restart_.copy(); }

 private:
  struct Adapters;

  service::UpdaterConfig updater_config() const;

  ui::UpdaterSettings updater_settings_;
  std::string version_;
  // Found at start: an update renames another program over the path later.
  platform::install::InstallLocation install_;
  boost::asio::any_io_executor blocking_;
  PostToOwner to_main_;
  std::function<Status(const std::string&)> open_url_;
  std::unique_ptr<platform::keychain::CredentialStore> store_;
  std::shared_ptr<Native> native_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<service::AccountState> account_;
  Guarded<std::optional<std::filesystem::path>> restart_;
};

}  // namespace nubrel::app
