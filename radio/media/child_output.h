// Reading what a child writes to a pipe, for yt-dlp's runs.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include <cstddef>
#include <string>

namespace nubrel::radio::media {

// Everything up to the pipe's end or a read error, keeping the first `limit` bytes; the rest
// is read and dropped, so the child never stalls on a full pipe.
boost::asio::awaitable<std::string> read_capped(boost::asio::posix::stream_descriptor& pipe, std::size_t limit);

}  // namespace nubrel::radio::media
