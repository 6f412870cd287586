// What push-to-talk reaches beyond `Native`: the audio engine's transmit side, the preferences
// file, and the input engine's device list and key state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/uuid.h"
#include "input-engine/input_device.h"

namespace nubrel::app {
struct Native;
}

namespace nubrel::app::ptt {

// Each call takes the engine's own locks, which come last in the lock order.
class PttEngine {
 public:
  virtual ~PttEngine() = default;
  // The network's room publishes a microphone, the input stream runs and it is not muted.
  virtual bool can_transmit_on(const Uuid& network) = 0;
  virtual void set_ptt_target(std::optional<Uuid> network) = 0;
  virtual void set_voice_activation_network(std::optional<Uuid> network) = 0;
  virtual void play_network_change_cue() = 0;
  // Muting also withdraws the push-to-talk target.
  virtual void set_microphone_muted(bool muted) = 0;
  virtual void set_deafen(bool deafen) = 0;
};

struct PttPorts {
  std::shared_ptr<PttEngine> engine;
  // Takes `prefs` itself; its failure is ignored here.
  std::function<void(Native&)> write_preferences = [](Native&) {};
  std::function<std::vector<input_engine::InputDevice>()> list_input_devices = [] {
    return std::vector<input_engine::InputDevice>();
  };
  // Nothing for codes the system keeps no state of.
  std::function<std::optional<bool>(std::uint16_t code)> is_code_pressed = [](std::uint16_t) {
    return std::optional<bool>();
  };
};

}  // namespace nubrel::app::ptt
