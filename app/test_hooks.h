// Means for tests to drive the real program, compiled into test builds only.
#pragma once

#include <string_view>

#include "platform/shell/shell.h"

namespace nubrel::app::test_hooks {

// With NUBREL_TEST_PROBE naming a script file: the script runs at document end in every window,
// the console goes to standard output and "plugin:test|window_state" answers.
void apply(platform::shell::ShellConfig& config);

// One line on standard output, flushed, for a test that waits for it.
void trace(std::string_view line);

}  // namespace nubrel::app::test_hooks
