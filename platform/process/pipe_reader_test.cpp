#include "platform/process/pipe_reader.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <string>
#include <vector>

#include "base/testing/run_task.h"
#include "base/testing/temp_folder.h"
#include "platform/process/child_process.h"
#include "platform/process/testing/test_child.h"

namespace nubrel::platform::process {
namespace {

using nubrel::testing::TempFolder;

// What each read_line call gave until the output ended or a read failed, then what was left.
struct LinesRead {
  std::vector<std::string> lines;
  std::string last;  // "end" or the error
  std::string left;
};

// The child writes `text`, by a script's `body` on POSIX.
LinesRead read_lines_of(std::string_view body, const std::string& text, std::size_t limit) {
  TempFolder folder;
  auto command = testing::child_doing(folder / "lines", body, {"print", text});
  command.output = Stream::pipe;
  auto child = Child::start(command);
  EXPECT_TRUE(child.ok());
  boost::asio::io_context io;
  PipeReader pipe(io.get_executor(), child->take_output());
  auto read = [&]() -> boost::asio::awaitable<LinesRead> {
    LinesRead read;
    std::string pending;
    for (;;) {
      auto size = co_await read_line(pipe, pending, limit);
      if (!size.ok() || *size == 0) {
        read.last = size.ok() ? "end" : size.error().text();
        read.left = pending;
        co_return read;
      }
      read.lines.push_back(pending.substr(0, *size));
      pending.erase(0, *size);
    }
  };
  auto outcome = nubrel::testing::run_task(io, read());
  (void)child->wait();
  return outcome;
}

TEST(PipeReader, ReadsLinesWithinTheLimitAndKeepsWhatFollowsTheLast) {
  struct Case {
    const char* name;
    const char* body;
    const char* text;
    LinesRead expected;
  };
  const std::vector<Case> cases = {
      {"lines, the last unended",
       "printf 'one\\ntwo\\nrest'",
       "one\ntwo\nrest",
       {{"one\n", "two\n"}, "end", "rest"}},
      {"a line at the limit",
       "printf '1234567\\nab\\n'",
       "1234567\nab\n",
       {{"1234567\n", "ab\n"}, "end", ""}},
      {"a line past the limit",
       "printf 'ab\\n123456789\\n'",
       "ab\n123456789\n",
       {{"ab\n"}, kReadFailed, "12345678"}},
      {"nothing at all", "true", "", {{}, "end", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_lines_of(c.body, c.text, 8);
    EXPECT_EQ(read.lines, c.expected.lines);
    EXPECT_EQ(read.last, c.expected.last);
    EXPECT_EQ(read.left, c.expected.left);
  }
}

TEST(PipeReader, KeepsTheFirstBytesUpToTheLimitAndReadsOnToTheEnd) {
  TempFolder folder;
  auto command = testing::child_doing(
      folder / "much", "head -c 100000 /dev/zero | tr '\\0' x; echo done >&2", {"fill", "100000"});
  command.output = Stream::pipe;
  command.error = Stream::pipe;
  auto child = Child::start(command);
  ASSERT_TRUE(child.ok());
  boost::asio::io_context io;
  PipeReader output(io.get_executor(), child->take_output());
  EXPECT_EQ(nubrel::testing::run_task(io, read_capped(output, 10)), std::string(10, 'x'));
  ASSERT_TRUE(child->wait().ok());
  EXPECT_EQ(read_ended_output(child->take_error()), "done\n");
}

}  // namespace
}  // namespace nubrel::platform::process
