// The shared state over recording fakes, with an engine that says yes or no per network and
// records what push-to-talk asks of it, and the page events as (name, payload) lines.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/ptt/input_events.h"
#include "app/ptt/ptt_ports.h"
#include "app/testing/native_fixture.h"
#include "base/page_names.h"

namespace nubrel::app::ptt::testing {

using app::testing::network;

class FakePttEngine final : public PttEngine {
 public:
  std::set<Uuid> allowed;
  // Why a network not allowed is refused.
  std::string refusal = "tx_denied";
  std::optional<Uuid> target;
  bool muted = false;
  bool deafened = false;
  int cues = 0;
  std::vector<std::string> calls;

  Status may_transmit_on(const Uuid& network) override {
    if (!allowed.contains(network)) return error(refusal);
    if (muted) return error("microphone_muted");
    return {};
  }
  void set_ptt_target(std::optional<Uuid> network) override {
    calls.push_back("set_ptt_target " + network_payload(network));
    target = muted ? std::nullopt : network;
  }
  void set_voice_activation_network(std::optional<Uuid> network) override {
    calls.push_back("set_voice_activation_network " + network_payload(network));
  }
  void play_network_change_cue() override { ++cues; }
  void set_microphone_muted(bool value) override {
    muted = value;
    if (muted) target.reset();
  }
  void set_deafen(bool value) override { deafened = value; }
};

// The records the service client reads from these network objects.
inline std::vector<service::NetworkRecord> records_of(const std::vector<Json>& networks) {
  std::vector<service::NetworkRecord> records;
  for (const Json& network : networks) records.push_back(service::read_network_record(network));
  return records;
}

struct PttFixture {
  app::testing::NativeFixture base;
  std::shared_ptr<FakePttEngine> engine = std::make_shared<FakePttEngine>();
  std::vector<settings::Preferences> saved;
  std::vector<input_engine::InputDevice> devices;
  PttPorts ports;

  explicit PttFixture(settings::Preferences prefs = settings::default_preferences()) : base(std::move(prefs)) {
    ports.engine = engine;
    ports.write_preferences = [this] { saved.push_back(native().prefs.copy()); };
    ports.list_input_devices = [this] { return devices; };
  }

  Native& native() { return *base.native; }
  PttState& state() { return native().ptt; }
  // Shares the ownership of the whole shared state, as the poll thread's does.
  std::shared_ptr<PttState> shared_state() {
    return std::shared_ptr<PttState>(base.native, &base.native->ptt);
  }

  void input(const std::string& device, std::uint16_t code, bool pressed) {
    handle_input_event(ports, state(), InputEvent{device, code, pressed});
  }
  void press(const std::string& device, std::uint16_t code) { input(device, code, true); }
  void release(const std::string& device, std::uint16_t code) { input(device, code, false); }

  // "name payload" for each event the page got since the last `clear`, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> lines;
    const auto all = base.app->events();
    for (std::size_t i = seen_events_; i < all.size(); ++i) lines.push_back(all[i].name + " " + all[i].payload);
    return lines;
  }
  void clear() {
    seen_events_ = base.app->events().size();
    engine->calls.clear();
  }

  void join(const std::vector<Json>& networks) { native().account.joined_networks.replace(records_of(networks)); }
  void set_prefs(const std::function<void(settings::Preferences&)>& change) {
    native().prefs.with([&](settings::Preferences& prefs) { change(prefs); });
  }

 private:
  std::size_t seen_events_ = 0;
};

inline std::string quoted(const Uuid& id) { return Json(uuid_text(id)).dump(); }

inline Json joined_network(const Uuid& id, std::string binding_key, Json extra = Json::object()) {
  Json network{{"id", uuid_text(id)}, {"binding_key", std::move(binding_key)}, {"tx", true}};
  network.update(extra);
  return network;
}

inline settings::Binding binding(std::string device, std::uint16_t code, std::string action,
                                 std::vector<std::uint16_t> modifiers = {}) {
  settings::Binding made;
  made.device = std::move(device);
  made.code = code;
  made.action = std::move(action);
  made.modifiers = std::move(modifiers);
  return made;
}

}  // namespace nubrel::app::ptt::testing
