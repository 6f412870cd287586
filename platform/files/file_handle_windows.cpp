#include "platform/files/file_handle.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace nubrel::platform::files {

namespace {
HANDLE handle_of(FileHandle::Native handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr std::size_t kLargestCall = std::numeric_limits<DWORD>::max();

// A pipe whose writers are all gone has ended, as a descriptor's read gives 0 then.
long count_or_failure(BOOL done, DWORD count) {
  if (done) return static_cast<long>(count);
  const DWORD failure = GetLastError();
  return failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF ? 0 : -1;
}
}  // namespace

void FileHandle::reset(Native handle) {
  if (valid()) CloseHandle(handle_of(handle_));
  handle_ = handle;
}

bool FileHandle::close() { return !valid() || CloseHandle(handle_of(release())) != 0; }

bool FileHandle::write_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestCall));
    if (!WriteFile(handle_of(handle_), bytes.data(), size, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

long FileHandle::read(char* buffer, std::size_t size) const {
  DWORD count = 0;
  const BOOL done =
      ReadFile(handle_of(handle_), buffer, static_cast<DWORD>(std::min(size, kLargestCall)), &count, nullptr);
  return count_or_failure(done, count);
}

long FileHandle::read_at(char* buffer, std::size_t size, std::uint64_t offset) const {
  // A synchronous handle moves its position with an offset read; it is put back after.
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle_of(handle_), LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const BOOL done =
      ReadFile(handle_of(handle_), buffer, static_cast<DWORD>(std::min(size, kLargestCall)), &count, &at);
  const long result = count_or_failure(done, count);
  SetFilePointerEx(handle_of(handle_), position, nullptr, FILE_BEGIN);
  return result;
}

bool FileHandle::flush() const { return FlushFileBuffers(handle_of(handle_)) != 0; }

}  // namespace nubrel::platform::files
