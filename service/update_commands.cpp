#include "service/update_commands.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/page_names.h"
#include "base/timeout.h"
#include "platform/install/package_installer.h"
#include "platform/install/tree_swap.h"
#include "service/update_package.h"

namespace nubrel::service {

namespace {

using boost::asio::awaitable;
using platform::install::InstallKind;

bool installed_by_flatpak() { return std::getenv("FLATPAK_ID") != nullptr; }

std::string progress(std::string_view phase, std::size_t downloaded, std::optional<std::uint64_t> total) {
  Json payload = {{"phase", phase}, {"downloaded", downloaded}, {"total", nullptr}};
  if (total) payload["total"] = *total;
  return payload.dump();
}

// The page shows one code for every failure; standard error says which.
ErrorCode unavailable(std::string_view reason) {
  std::fprintf(stderr, "nubrel: update unavailable: %.*s\n", static_cast<int>(reason.size()), reason.data());
  return error(errc::update_unavailable);
}

std::optional<ErrorCode> not_updated_in_place(const UpdaterConfig& config) {
  if (package_kind(config.install.kind)) return std::nullopt;
  if (config.install.kind == InstallKind::build_tree) {
    return unavailable("the program runs from a build tree (" + config.install.prefix.string() +
                       "), which is updated by building it");
  }
  return unavailable("the program at " + config.install.executable.string() +
                     " is in no install tree that this user can write");
}

ErrorCode check_failed(const ErrorCode& failure, const UpdaterConfig& config) {
  if (failure == errc::invalid_package) {
    return unavailable("the service offers a package of another kind than " +
                       std::string(platform::install::install_kind_text(config.install.kind)) + " takes");
  }
  return unavailable("the update endpoint gave no answer that can be read");
}

}  // namespace

awaitable<Result<Json>> check_update_command(UpdateServices& services) {
  if (installed_by_flatpak()) co_return error(errc::update_via_flatpak);
  auto updater = Updater::build(services.config, services.http);
  if (!updater.ok()) co_return error(errc::updater_not_configured);
  if (auto refused = not_updated_in_place(services.config)) co_return *refused;
  auto checked = co_await with_timeout(services.check_limit, updater->check());
  if (!checked) co_return unavailable("the update endpoint did not answer in time");
  if (!checked->ok()) co_return check_failed(checked->error(), services.config);
  const auto& offered = checked->value();
  if (!offered) co_return Json{{"available", false}};
  co_return Json{{"available", true},
                 {"version", offered->version},
                 {"body", offered->body ? Json(*offered->body) : Json(nullptr)}};
}

awaitable<Result<Json>> install_update_command(UpdateServices& services) {
  if (services.ptt_latch.has_target()) co_return error(errc::update_deferred);
  if (installed_by_flatpak()) co_return error(errc::update_via_flatpak);
  auto updater = Updater::build(services.config, services.http);
  if (!updater.ok()) co_return error(errc::updater_not_configured);
  if (auto refused = not_updated_in_place(services.config)) co_return *refused;
  const auto& install = services.config.install;
  auto checked = co_await updater->check();
  if (!checked.ok()) co_return check_failed(checked.error(), services.config);
  if (!*checked) co_return Json(nullptr);
  const OfferedUpdate offered = std::move(**checked);

  std::optional<platform::install::PackageInstaller> installer;
  if (install.kind == InstallKind::debian_package) {
    auto found = platform::install::find_package_installer();
    if (!found.ok()) {
      co_return unavailable("no installer can take the Debian package here: neither pkexec with apt-get nor a "
                            "software installer for .deb files is present");
    }
    installer = std::move(*found);
  }

  co_await services.voice.disconnect_voice();
  services.events.emit(page_event::update_progress, progress("downloading", 0, std::nullopt));
  auto package = co_await updater->download(offered, [&](std::size_t chunk, std::optional<std::uint64_t> total) {
    services.events.emit(page_event::update_progress, progress("downloading", chunk, total));
  });
  if (!package.ok()) co_return unavailable("the package could not be downloaded");
  services.events.emit(page_event::update_progress, progress("installing", 0, std::nullopt));
  if (!updater->verify(offered, *package).ok()) {
    co_return unavailable("the package's signature does not verify with the built-in update key");
  }

  if (installer) {
    auto kept = keep_debian_package(services.package_folder, offered.version, *package);
    if (!kept.ok()) co_return unavailable("the package is not a Debian package, or cannot be kept for the installer");
    if (!platform::install::start_package_installer(*installer, *kept).ok()) {
      co_return unavailable(installer->name + " could not be started");
    }
    std::fprintf(stderr, "nubrel: update %s handed to %s\n", offered.version.c_str(), installer->name.c_str());
    services.end_client(0);
    co_return Json(nullptr);
  }
  if (!platform::install::install_tree_archive(install.prefix, *package).ok()) {
    co_return unavailable("the package is not a whole tree, or it could not be swapped in at " +
                          install.prefix.string());
  }
  services.restart(install.executable);
  co_return Json(nullptr);
}

}  // namespace nubrel::service
