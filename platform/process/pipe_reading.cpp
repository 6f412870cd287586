// The readings of a pipe that only need PipeReader::read_some, the same on every system.
#include "platform/process/pipe_reader.h"

#include <algorithm>
#include <array>

namespace nubrel::platform::process {

boost::asio::awaitable<std::string> read_capped(PipeReader& pipe, std::size_t limit) {
  std::string kept;
  std::array<char, 8192> block;
  for (;;) {
    auto count = co_await pipe.read_some(block);
    if (!count.ok() || *count == 0) co_return kept;
    kept.append(block.data(), std::min(*count, limit - kept.size()));
  }
}

boost::asio::awaitable<Result<std::size_t>> read_line(PipeReader& pipe, std::string& pending,
                                                      std::size_t limit) {
  std::size_t searched = 0;
  std::array<char, 8192> block;
  for (;;) {
    const auto newline = pending.find('\n', searched);
    if (newline != std::string::npos) co_return newline + 1;
    searched = pending.size();
    if (pending.size() >= limit) co_return error(kReadFailed);
    const std::size_t room = std::min(block.size(), limit - pending.size());
    auto count = co_await pipe.read_some(std::span<char>(block.data(), room));
    if (!count.ok()) co_return count.error();
    if (*count == 0) co_return std::size_t{0};
    pending.append(block.data(), *count);
  }
}

}  // namespace nubrel::platform::process
