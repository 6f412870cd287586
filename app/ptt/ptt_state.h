// Push-to-talk's own state, and what it reads of the account's: the preferences, the joined
// networks and the page. The shared state holds one; push-to-talk's steps take only this.
#pragma once

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ptt/ptt_latch.h"
#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/uuid.h"
#include "base/wake_signal.h"
#include "input-engine/input_event.h"
#include "service/account_state.h"
#include "service/network_records.h"
#include "settings/preferences.h"

namespace nubrel::app::ptt {

using input_engine::HeldInput;

// The one way to the latch: push-to-talk's steps under its lock, and the few calls the account,
// the preferences, the updater, the voice rooms and their states make.
class GuardedLatch final : public service::PttLatchAccess {
 public:
  bool has_target() override {
    return latch_.with([](PttLatch& latch) { return latch.target.has_value(); });
  }
  void clear_ptt_latch() override {
    latch_.with([](PttLatch& latch) { ptt::clear_ptt_latch(latch); });
  }
  void release_network(const Uuid& network) override {
    latch_.with([&](PttLatch& latch) { release_ptt_latch_network(latch, network); });
  }
  template <class F>
  auto with(F&& section) {
    return latch_.with(std::forward<F>(section));
  }
  PttLatch copy() const { return latch_.copy(); }
  void replace(PttLatch latch) { latch_.replace(std::move(latch)); }

 private:
  Guarded<PttLatch> latch_;
};

struct PttState {
  PttState(Guarded<settings::Preferences>& prefs,
           Guarded<std::vector<service::NetworkRecord>>& joined_networks, EventSink& events)
      : prefs(prefs), joined_networks(joined_networks), events(events) {}
  PttState(const PttState&) = delete;
  PttState& operator=(const PttState&) = delete;

  Guarded<settings::Preferences>& prefs;
  Guarded<std::vector<service::NetworkRecord>>& joined_networks;
  EventSink& events;
  GuardedLatch latch;
  Guarded<std::set<HeldInput>> held_inputs;
  // Each new press into `held_inputs`: the poll thread looks at once, then at its held pace.
  WakeSignal input_pressed;
  Guarded<std::optional<HeldInput>> capture_candidate;
  std::atomic<bool> capturing_binding{false};
};

}  // namespace nubrel::app::ptt
