#include "radio/media/child_output.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <array>

namespace nubrel::radio::media {

boost::asio::awaitable<std::string> read_capped(boost::asio::posix::stream_descriptor& pipe, std::size_t limit) {
  std::string kept;
  std::array<char, 8192> block;
  for (;;) {
    auto [failed, count] =
        co_await pipe.async_read_some(boost::asio::buffer(block), boost::asio::as_tuple(boost::asio::use_awaitable));
    if (failed) co_return kept;
    kept.append(block.data(), std::min(count, limit - kept.size()));
  }
}

}  // namespace nubrel::radio::media
