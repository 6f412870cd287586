// A child's output pipe on Windows: a named pipe whose end kept here reads overlapped (so a task
// can wait on it through the completion port) and whose write end the child inherits.
#pragma once

#include <optional>

#include "platform/files/file_handle.h"

namespace nubrel::platform::process::detail {

struct ChildPipe {
  files::FileHandle read;   // overlapped, not inheritable
  files::FileHandle write;  // inheritable, for the child alone
};

std::optional<ChildPipe> make_child_pipe();

}  // namespace nubrel::platform::process::detail
