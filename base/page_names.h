// The names the page and the native side share: window labels and the events the page listens to.
// The page's generated protocol (app/page_protocol.h) lists the same names.
#pragma once

#include <array>
#include <string_view>

namespace nubrel {

inline constexpr char kMainWindow[] = "main";
inline constexpr char kOverlayWindow[] = "overlay";
// The windows that show the page.
inline constexpr std::array<std::string_view, 2> kPageWindows = {kMainWindow, kOverlayWindow};

namespace page_event {
#define NUBREL_PAGE_EVENT(constant, name) inline constexpr std::string_view constant = name;
#include "base/page_events.def"
#undef NUBREL_PAGE_EVENT
}  // namespace page_event

inline constexpr std::string_view kPageEvents[] = {
#define NUBREL_PAGE_EVENT(constant, name) page_event::constant,
#include "base/page_events.def"
#undef NUBREL_PAGE_EVENT
};

}  // namespace nubrel
