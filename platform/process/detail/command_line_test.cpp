#include "platform/process/detail/command_line.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

namespace nubrel::platform::process::detail {
namespace {

// The system's own splitting of a command line gives back every argument as it was.
TEST(WindowsCommandLine, SplitsBackIntoTheArgumentsItWasMadeOf) {
  const std::vector<std::wstring> arguments = {L"plain",
                                               L"a b",
                                               L"",
                                               L"\"",
                                               L"\"\"",
                                               L"a\\",
                                               L"a\\\\",
                                               L"a\\\"b",
                                               L"\\\\server\\share\\",
                                               L"C:\\Program Files\\",
                                               L"tab\there",
                                               L"x\"y z\"",
                                               L"end\\ ",
                                               L"new\nline",
                                               L"*",
                                               L"%PATH%",
                                               L"caf\u00e9"};
  const std::wstring program = L"C:\\Program Files\\tool\\tool.exe";
  const std::wstring line = windows_command_line(program, arguments);
  int count = 0;
  wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1) << line;
  EXPECT_EQ(split[0], program);
  for (std::size_t at = 0; at < arguments.size(); ++at)
    EXPECT_EQ(split[at + 1], arguments[at]) << at;
  LocalFree(split);
}

TEST(WindowsCommandLine, LeavesPlainArgumentsUnquoted) {
  EXPECT_EQ(windows_command_line(L"C:\\t.exe", {L"-i", L"a\\b", L""}),
            L"\"C:\\t.exe\" -i a\\b \"\"");
}

}  // namespace
}  // namespace nubrel::platform::process::detail
