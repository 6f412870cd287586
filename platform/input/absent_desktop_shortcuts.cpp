// Windows has no desktop service that takes global shortcuts for a program, and raw input needs
// none: it sees every key whichever window has the focus. So no such source ever opens.
#include "platform/input/input_sources.h"

namespace nubrel::platform::input {

struct DesktopShortcuts::Impl {};

DesktopShortcuts::~DesktopShortcuts() = default;

Result<std::unique_ptr<DesktopShortcuts>> DesktopShortcuts::open() {
  return error(errc::global_shortcuts_unavailable);
}

void DesktopShortcuts::run(std::stop_token, const ChangeSink&, const BoundSink&) {}

void DesktopShortcuts::bind(std::vector<ShortcutRequest>) {}

std::bitset<256> DesktopShortcuts::keys_down() const { return {}; }

}  // namespace nubrel::platform::input
