// Means for tests to drive the real program, compiled into test builds only.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell/shell.h"

namespace nubrel::app::test_hooks {

// With NUBREL_TEST_PROBE naming script files (separated by ':'): they run at document end in every
// window, as one script in their order, the console goes to standard output,
// "plugin:test|window_state" answers and each of the shell's window commands is traced with its
// window ("builtin main plugin:window|minimize").
void apply(platform::shell::ShellConfig& config);

// With NUBREL_TEST_INSTANCE_SCOPE set, a suffix of the single-instance name, so that test runs
// side by side on one machine never take each other for a running instance; else nothing.
std::string instance_scope();

// One line on standard output, flushed, for a test that waits for it.
void trace(std::string_view line);

}  // namespace nubrel::app::test_hooks
