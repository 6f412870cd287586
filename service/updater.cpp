#include "service/updater.h"

namespace nubrel::service {

namespace {

using platform::install::InstallKind;

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::optional<std::string_view> package_kind(InstallKind kind) {
  switch (kind) {
    case InstallKind::debian_package:
      return "deb";
    case InstallKind::user_prefix:
      return "tree";
    case InstallKind::build_tree:
    case InstallKind::unmanaged:
      break;
  }
  return std::nullopt;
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
  replace_all(url, "{{arch}}", platform::install::processor_architecture());
  replace_all(url, "{{current_version}}", config_.current_version);
  const auto kind = package_kind(config_.install.kind);
  if (kind) url += (url.find('?') == std::string::npos ? "?package=" : "&package=") + std::string(*kind);
  return url;
}

boost::asio::awaitable<Result<std::optional<OfferedUpdate>>> Updater::check() {
  const auto kind = package_kind(config_.install.kind);
  if (!kind) co_return error(errc::update_unavailable);
  platform::http::HttpRequest request{"GET", check_url(), {{"Accept", "application/json"}}};
  auto answer = co_await http_->send(request);
  if (!answer.ok()) co_return error(errc::update_unavailable);
  if (answer->status == 204) co_return std::optional<OfferedUpdate>();
  if (answer->status < 200 || answer->status > 299 || !answer->body) co_return error(errc::update_unavailable);
  auto offer = read_update_offer(*answer->body);
  if (!offer.ok()) co_return offer.error();
  if (offer->package != *kind) co_return error(errc::invalid_package);
  co_return std::optional<OfferedUpdate>(std::move(*offer));
}

boost::asio::awaitable<Result<std::vector<std::uint8_t>>> Updater::download(const OfferedUpdate& update,
                                                                           DownloadProgress progress) {
  // No coroutine of its own: the download takes the address by value.
  return download_update_package(*http_, update.url, std::move(progress));
}

Status Updater::verify(const OfferedUpdate& update, std::span<const std::uint8_t> package) const {
  return verify_update_signature(key_, package, update.signature);
}

}  // namespace nubrel::service
