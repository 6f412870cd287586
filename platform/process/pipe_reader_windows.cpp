#include "platform/process/pipe_reader.h"

#include <windows.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/stream_handle.hpp>

#include "base/await_tuple.h"
#include "platform/files/windows_handle.h"

namespace nubrel::platform::process {

// The pipe's end is overlapped (platform/process/detail/windows_pipe.h), so its reads go through
// the executor's completion port.
struct PipeReader::Stream {
  Stream(const boost::asio::any_io_executor& executor, files::FileHandle pipe)
      : handle(executor, reinterpret_cast<HANDLE>(pipe.release())) {}
  boost::asio::windows::stream_handle handle;
};

PipeReader::PipeReader(const boost::asio::any_io_executor& executor, files::FileHandle pipe)
    : stream_(std::make_unique<Stream>(executor, std::move(pipe))) {}

PipeReader::PipeReader(PipeReader&& other) noexcept = default;
PipeReader& PipeReader::operator=(PipeReader&& other) noexcept = default;
PipeReader::~PipeReader() = default;

boost::asio::awaitable<Result<std::size_t>> PipeReader::read_some(std::span<char> buffer) {
  auto [failed, count] = co_await stream_->handle.async_read_some(
      boost::asio::buffer(buffer.data(), buffer.size()), kTuple);
  // Every writer gone is the end of a pipe here.
  if (failed == boost::asio::error::eof || failed == boost::asio::error::broken_pipe)
    co_return std::size_t{0};
  if (failed) co_return error(kReadFailed);
  co_return count;
}

// Only what the pipe holds now is read, so a descendant that still holds the write end never
// makes this wait.
std::optional<std::string> read_ended_output(files::FileHandle pipe) {
  std::string text;
  char buffer[4096];
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(files::windows_handle(pipe), nullptr, 0, nullptr, &waiting, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) return text;
      return std::nullopt;
    }
    if (waiting == 0) return text;
    OVERLAPPED read{};
    DWORD count = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(waiting, sizeof buffer));
    if (!ReadFile(files::windows_handle(pipe), buffer, size, nullptr, &read) &&
        GetLastError() != ERROR_IO_PENDING) {
      return std::nullopt;
    }
    if (!GetOverlappedResult(files::windows_handle(pipe), &read, &count, TRUE)) return std::nullopt;
    text.append(buffer, count);
  }
}

}  // namespace nubrel::platform::process
