// One open file, folder or pipe end of the operating system with one owner: closed when the owner
// goes, handed on only by moving. The system's own handle (a descriptor here, a HANDLE on
// Windows) is held as an integer, so no system type crosses this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace nubrel::platform::files {

class FileHandle {
 public:
  using Native = std::intptr_t;
  static constexpr Native kNone = -1;

  FileHandle() = default;
  explicit FileHandle(Native handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  Native native() const { return handle_; }
  bool valid() const { return handle_ != kNone; }
  explicit operator bool() const { return valid(); }

  // The handle, which the caller now owns.
  Native release() { return std::exchange(handle_, kNone); }
  void reset(Native handle = kNone);

  // Closes now and tells whether the close succeeded, which a written file's caller must know.
  bool close();

  // Writes every byte; false on the first failed write. Interrupted calls are retried.
  bool write_all(std::string_view bytes) const;
  // Up to `size` bytes from the current position: the count read (0 at the end), or -1.
  long read(char* buffer, std::size_t size) const;
  // The same from `offset`, leaving the current position alone.
  long read_at(char* buffer, std::size_t size, std::uint64_t offset) const;
  // Flushes what was written to the disk itself.
  bool flush() const;

 private:
  Native handle_ = kNone;
};

}  // namespace nubrel::platform::files
