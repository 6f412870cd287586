// Reading what a child writes on its output or error pipe (the ends `Child::take_output` and
// `take_error` give): by a task without blocking its thread, or at once after the child ended.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/files/file_handle.h"

namespace nubrel::platform::process {

// A read of the pipe failed.
inline constexpr char kReadFailed[] = "process_read_failed";

class PipeReader {
 public:
  // Reads `pipe` on `executor`'s tasks.
  PipeReader(const boost::asio::any_io_executor& executor, files::FileHandle pipe);
  PipeReader(PipeReader&& other) noexcept;
  PipeReader& operator=(PipeReader&& other) noexcept;
  ~PipeReader();

  // Up to `buffer.size()` bytes as soon as some came: 0 once the output has ended, kReadFailed
  // when it fails. Cancelling the task ends the read.
  boost::asio::awaitable<Result<std::size_t>> read_some(std::span<char> buffer);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// Everything written up to the end of the output or its first failure, of which the first
// `limit` bytes are kept.
boost::asio::awaitable<std::string> read_capped(PipeReader& pipe, std::size_t limit);

// The next line of at most `limit` bytes, which stays at the start of `pending`: its length with
// the newline, or 0 once the output ended without one (what came last stays in `pending`).
// kReadFailed when a read fails or `limit` bytes come without a newline.
boost::asio::awaitable<Result<std::size_t>> read_line(PipeReader& pipe, std::string& pending,
                                                      std::size_t limit);

// What the child wrote before it ended, without waiting on a descendant that may still hold the
// pipe open; none when a read fails.
std::optional<std::string> read_ended_output(files::FileHandle pipe);

}  // namespace nubrel::platform::process
