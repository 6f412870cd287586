#include "base/contained.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace nubrel {
namespace {

TEST(Contained, AnExceptionStopsAtTheEdgeAndIsNamed) {
  struct Case {
    std::function<void()> work;
    bool ran_through;
    std::string said;
  };
  const Case cases[] = {
      {[] {}, true, ""},
      {[] { throw std::runtime_error("bad bytes"); }, false, "input event failed: bad bytes\n"},
      {[] { throw 7; }, false, "input event failed: an unknown exception\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    bool ran_through = true;
    // A thread body: an exception leaving it would end the process.
    std::thread([&] { ran_through = run_contained("input event", c.work); }).join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(ran_through, c.ran_through) << c.said;
  }
}

}  // namespace
}  // namespace nubrel
