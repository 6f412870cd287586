#include "platform/files/file_handle.h"

#include <windows.h>

#include <algorithm>

namespace nubrel::platform::files {

namespace {

HANDLE handle_of(FileHandle::Native handle) { return reinterpret_cast<HANDLE>(handle); }

// One call moves at most this much, as its count is 32 bits.
constexpr std::size_t kLargestCall = 1u << 30;

DWORD call_size(std::size_t size) { return static_cast<DWORD>(std::min(size, kLargestCall)); }

// A read's count, with the end of a file and a pipe whose writer closed its end both read as 0.
long read_count(BOOL read, DWORD count) {
  if (read) return static_cast<long>(count);
  const DWORD reason = GetLastError();
  return reason == ERROR_HANDLE_EOF || reason == ERROR_BROKEN_PIPE ? 0 : -1;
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
    if (!WriteFile(handle_of(handle_), bytes.data(), call_size(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

long FileHandle::read(char* buffer, std::size_t size) const {
  DWORD count = 0;
  const BOOL read = ReadFile(handle_of(handle_), buffer, call_size(size), &count, nullptr);
  return read_count(read, count);
}

long FileHandle::read_at(char* buffer, std::size_t size, std::uint64_t offset) const {
  // A read at an offset also moves the position of a handle opened for plain reads, so the
  // position is put back.
  LARGE_INTEGER position{};
  const LARGE_INTEGER here{};
  if (!SetFilePointerEx(handle_of(handle_), here, &position, FILE_CURRENT)) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const BOOL read = ReadFile(handle_of(handle_), buffer, call_size(size), &count, &at);
  const long result = read_count(read, count);
  SetFilePointerEx(handle_of(handle_), position, nullptr, FILE_BEGIN);
  return result;
}

bool FileHandle::flush() const { return FlushFileBuffers(handle_of(handle_)) != 0; }

}  // namespace nubrel::platform::files
