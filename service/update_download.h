// A streaming HTTPS GET for update packages: the answer's chunks are handed over as they arrive,
// with the size the answer announces, if any.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace nubrel::service {

// Called with each chunk's size and the answer's Content-Length.
using DownloadProgress = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;

inline constexpr std::size_t kLargestUpdatePackage = 512u * 1024 * 1024;

// The whole body of a 2xx answer. Fails with "download_failed" (no connection, TLS or
// certificate failure, another status, a broken or oversized body, 30 s without data).
boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download_update_package(std::string url,
                                                                                  DownloadProgress progress);

}  // namespace nubrel::service
