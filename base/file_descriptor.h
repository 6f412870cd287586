// The sole owner of a file descriptor (closed when the owner goes, handed on only by moving),
// and the read and write loops that retry interrupted calls.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace nubrel {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // The descriptor, which the caller now owns.
  int release() { return std::exchange(fd_, -1); }

  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

  // Closes now and tells whether the close succeeded, which a written file's caller must know.
  bool close() { return fd_ < 0 || ::close(release()) == 0; }

 private:
  int fd_ = -1;
};

// Writes every byte; false on the first failed write.
bool write_all(int fd, std::string_view bytes);

// Reads up to `size` bytes: the count read (0 at the end of the file), or -1 on failure.
long read_retrying(int fd, char* buffer, std::size_t size);

// The same from a position in the file, leaving the descriptor's own position alone.
long read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset);

}  // namespace nubrel
