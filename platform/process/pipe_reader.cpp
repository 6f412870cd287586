#include "platform/process/pipe_reader.h"

#include <fcntl.h>

#include <boost/asio/error.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>

#include "base/await_tuple.h"

namespace nubrel::platform::process {

struct PipeReader::Stream {
  Stream(const boost::asio::any_io_executor& executor, files::FileHandle pipe)
      : descriptor(executor, static_cast<int>(pipe.release())) {}
  boost::asio::posix::stream_descriptor descriptor;
};

PipeReader::PipeReader(const boost::asio::any_io_executor& executor, files::FileHandle pipe)
    : stream_(std::make_unique<Stream>(executor, std::move(pipe))) {}

PipeReader::PipeReader(PipeReader&& other) noexcept = default;
PipeReader& PipeReader::operator=(PipeReader&& other) noexcept = default;
PipeReader::~PipeReader() = default;

boost::asio::awaitable<Result<std::size_t>> PipeReader::read_some(std::span<char> buffer) {
  auto [failed, count] = co_await stream_->descriptor.async_read_some(
      boost::asio::buffer(buffer.data(), buffer.size()), kTuple);
  if (failed == boost::asio::error::eof) co_return std::size_t{0};
  if (failed) co_return error(kReadFailed);
  co_return count;
}

std::optional<std::string> read_ended_output(files::FileHandle pipe) {
  const int fd = static_cast<int>(pipe.native());
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    long count = pipe.read(buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno == EAGAIN) {
      return text;
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace nubrel::platform::process
