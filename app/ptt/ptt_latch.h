// Which network push-to-talk is engaged on and which source engaged it. The latch decides; the
// caller holds its mutex, passes `target` on to the engine and tells the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/uuid.h"

namespace nubrel::app::ptt {

// The on-screen button's source; a key's is its device, ":" and its code.
inline constexpr std::string_view kScreenSource = "screen";

// `holder` is present exactly when `target` is.
struct PttLatch {
  std::optional<std::string> holder;
  std::optional<Uuid> target;
  friend bool operator==(const PttLatch&, const PttLatch&) = default;
};

enum class PressOutcome { accepted, refused };

void clear_ptt_latch(PttLatch& latch);

// A refused press leaves the latch exactly as it was. Toggle: a press on the latched network
// ends it, any other press takes the latch over. Hold: the first press keeps it.
PressOutcome press_ptt_latch(PttLatch& latch, std::string_view source, const Uuid& network, bool toggle,
                             bool allowed);

// Only in hold mode, and only from the source that holds it.
void release_ptt_latch_source(PttLatch& latch, std::string_view source, bool toggle);

void release_ptt_latch_network(PttLatch& latch, const Uuid& network);

}  // namespace nubrel::app::ptt
