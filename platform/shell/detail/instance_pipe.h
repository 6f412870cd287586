// Windows only: the pipe through which second starts reach the holder of an instance name.
#pragma once

#include <string>

namespace nubrel::platform::shell::detail {

// "\\.\pipe\<name>.<user's SID>.<session id>".
std::wstring instance_pipe_name(const std::string& name);

}  // namespace nubrel::platform::shell::detail
