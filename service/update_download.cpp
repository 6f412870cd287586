#include "service/update_download.h"

#include <chrono>

#include "platform/http/http_target.h"

namespace nubrel::service {

namespace {

constexpr auto kStallLimit = std::chrono::seconds(30);

}  // namespace

boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download_update_package(
    platform::http::HttpClient& http, std::string url, DownloadProgress progress) {
  auto target = platform::http::parse_http_target(url);
  if (!target.ok() || !target->tls) co_return error(errc::download_failed);

  platform::http::HttpRequest request{"GET", std::move(url)};
  request.body_limit = kLargestUpdatePackage;
  // However long it takes, as long as bytes keep coming.
  request.pace =
      platform::http::HttpRequest::Pace{kStallLimit, std::chrono::steady_clock::duration::max()};
  std::uint64_t told = 0;
  request.on_body_progress = [&told, &progress](std::uint64_t received,
                                                std::optional<std::uint64_t> announced) {
    if (received == told) return;
    progress(static_cast<std::size_t>(received - told), announced);
    told = received;
  };
  auto answer = co_await http.send(request, platform::http::is_success);
  if (!answer.ok() || !platform::http::is_success(answer->status) || !answer->body) {
    co_return error(errc::download_failed);
  }
  co_return std::vector<std::uint8_t>(answer->body->begin(), answer->body->end());
}

}  // namespace nubrel::service
