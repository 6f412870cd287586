#include "service/update_commands.h"
#include "base/page_names.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/timeout.h"

namespace nubrel::service {

namespace {

using boost::asio::awaitable;


bool installed_by_flatpak() { return std::getenv("FLATPAK_ID") != nullptr; }

std::string progress(std::string_view phase, std::size_t downloaded, std::optional<std::uint64_t> total) {
  Json payload = {{"phase", phase}, {"downloaded", downloaded}, {"total", nullptr}};
  if (total) payload["total"] = *total;
  return payload.dump();
}

}  // namespace

awaitable<Result<Json>> check_update_command(UpdateServices& services) {
  if (installed_by_flatpak()) co_return error(errc::update_via_flatpak);
  auto updater = Updater::build(services.config, services.http);
  if (!updater.ok()) co_return error(errc::updater_not_configured);
  auto checked = co_await with_timeout(services.check_limit, updater->check());
  if (!checked || !checked->ok()) co_return error(errc::update_unavailable);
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
  auto checked = co_await updater->check();
  if (!checked.ok()) co_return error(errc::update_unavailable);
  if (!*checked) co_return Json(nullptr);
  const OfferedUpdate offered = std::move(**checked);

  co_await services.voice.disconnect_voice();
  services.events.emit(page_event::update_progress, progress("downloading", 0, std::nullopt));
  auto package = co_await updater->download(offered, [&](std::size_t chunk, std::optional<std::uint64_t> total) {
    services.events.emit(page_event::update_progress, progress("downloading", chunk, total));
  });
  if (!package.ok()) co_return error(errc::update_unavailable);
  services.events.emit(page_event::update_progress, progress("installing", 0, std::nullopt));
  if (!updater->verify(offered, *package).ok()) co_return error(errc::update_unavailable);
  if (!updater->install(offered, *package).ok()) co_return error(errc::update_unavailable);
  services.restart(updater->executable());
  co_return Json(nullptr);
}

void restart_executable(const std::filesystem::path& executable) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < line.size();) {
    const auto end = line.find('\0', start);
    arguments.push_back(line.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (arguments.empty()) arguments.push_back(executable.string());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  std::_Exit(EXIT_FAILURE);
}

}  // namespace nubrel::service
