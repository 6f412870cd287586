// The command line of a Windows child: the program and each argument quoted so that the
// child's argument parsing (CommandLineToArgvW, the C runtime's) gives each back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nubrel::platform::process::detail {

std::wstring windows_command_line(std::wstring_view program,
                                  const std::vector<std::wstring>& arguments);

}  // namespace nubrel::platform::process::detail
