#include "service/updater.h"

#include <sys/utsname.h>

#include "service/update_package.h"

namespace nubrel::service {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::filesystem::path running_executable() {
  std::error_code failure;
  auto path = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::path() : path;
}

std::string update_arch() {
  struct utsname names {};
  if (::uname(&names) != 0) return "unknown";
  return names.machine;
}

Result<Updater> Updater::build(UpdaterConfig config, platform::http::HttpClient& http) {
  if (config.endpoints.empty() || !config.endpoints.front().starts_with("https://")) {
    return error(errc::updater_not_configured);
  }
  auto key = parse_update_public_key(config.pubkey);
  if (!key.ok()) return error(errc::updater_not_configured);
  return Updater(std::move(config), *key, http);
}

std::string Updater::check_url() const {
  std::string url = config_.endpoints.front();
  replace_all(url, "{{target}}", "linux");
  replace_all(url, "{{arch}}", update_arch());
  replace_all(url, "{{current_version}}", config_.current_version);
  return url;
}

boost::asio::awaitable<Result<std::optional<OfferedUpdate>>> Updater::check() {
  platform::http::HttpRequest request{"GET", check_url(), {{"Accept", "application/json"}}};
  auto answer = co_await http_->send(request);
  if (!answer.ok()) co_return error(errc::update_unavailable);
  if (answer->status == 204) co_return std::optional<OfferedUpdate>();
  if (answer->status < 200 || answer->status > 299 || !answer->body) co_return error(errc::update_unavailable);
  auto offer = read_update_offer(*answer->body);
  if (!offer.ok()) co_return offer.error();
  co_return std::optional<OfferedUpdate>(std::move(*offer));
}

boost::asio::awaitable<Result<std::vector<std::uint8_t>>> Updater::download(const OfferedUpdate& update,
                                                                           DownloadProgress progress) {
  auto package = co_await download_update_package(update.url, std::move(progress));
  co_return package;
}

Status Updater::verify(const OfferedUpdate& update, std::span<const std::uint8_t> package) const {
  return verify_update_signature(key_, package, update.signature);
}

Status Updater::install(const OfferedUpdate& update, std::span<const std::uint8_t> package) const {
  NUBREL_TRY_STATUS(verify(update, package));
  NUBREL_TRY(auto executable, extract_update_executable(package));
  return replace_executable(config_.executable, executable);
}

}  // namespace nubrel::service
