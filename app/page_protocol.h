// The page's half of the protocol, as the TypeScript types the page is compiled against: every
// command with the record its arguments are read into, every event name and window label. The
// build writes it to ui/page/src/generated/protocol.ts (write_page_protocol.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "base/result.h"

namespace nubrel::app {

// Fails when two records share a name, which the page would read as one type.
Result<std::string> page_protocol_typescript(std::span<const CommandEntry> commands,
                                             std::span<const std::string_view> events,
                                             std::span<const std::string_view> windows);

}  // namespace nubrel::app
