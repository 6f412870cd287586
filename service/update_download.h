// An HTTPS GET for update packages through the service's HTTP client: the answer's chunks are
// told as they arrive, with the size the answer announces, if any.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/http/http_client.h"

namespace nubrel::service {

// Called with each chunk's size and the answer's Content-Length.
using DownloadProgress = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;

inline constexpr std::size_t kLargestUpdatePackage = 512u * 1024 * 1024;

// The whole body of a 2xx answer. Fails with "download_failed" (no connection, TLS or
// certificate failure, another status, a broken or oversized body, 30 s without data).
boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download_update_package(
    platform::http::HttpClient& http, std::string url, DownloadProgress progress);

}  // namespace nubrel::service
