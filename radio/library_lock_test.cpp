#include "radio/library_lock.h"

#include <gtest/gtest.h>

#include <new>

namespace nubrel::radio {
namespace {

TEST(LibraryLock, AnExceptionInsideBreaksItForEveryLaterChange) {
  LibraryLock lock;
  int runs = 0;
  auto change = [&](const LibraryLock::Guard&) -> Status {
    ++runs;
    return {};
  };
  EXPECT_TRUE(with_library_lock(lock, change).ok());
  EXPECT_TRUE(with_library_lock(lock, change).ok()) << "a normal release keeps it usable";

  auto failing = with_library_lock(
      lock, [](const LibraryLock::Guard&) -> Result<int> { throw std::bad_alloc(); });
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error(), errc::radio_library_unavailable);

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto refused = with_library_lock(lock, change);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), errc::radio_library_unavailable);
  }
  EXPECT_EQ(runs, 2) << "a broken lock runs nothing";
}

}  // namespace
}  // namespace nubrel::radio
