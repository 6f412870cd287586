#pragma once

#include <string_view>

namespace nubrel::platform::shell {

// Injected at document start: defines window.nubrelNative {invoke, listen} and the drag regions.
std::string_view bridge_script();

// The page-side function that native code calls with (name, payload text) to deliver an event.
inline constexpr std::string_view kEventReceiver = "__nubrelReceive";
inline constexpr std::string_view kMessageHandler = "nubrel";
inline constexpr std::string_view kDragRegionAttribute = "data-nubrel-drag-region";

}  // namespace nubrel::platform::shell
