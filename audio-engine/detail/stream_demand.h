// What keeps each sound stream open between device selections, so that an idle client runs no
// stream nobody needs. The microphone runs while a joined network may be transmitted on, voice
// activation listens, the microphone test runs or a meter was read within `kMeterHold`. The
// output runs while the microphone test runs or the mixer plays: a push into a closed output opens
// it, and the mixer's start threshold covers the opening.
//
// Every change that may open a closed stream wakes the device thread, which alone opens and
// closes the streams; closing waits for its next periodic look.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace nubrel::audio_engine {

inline constexpr std::chrono::seconds kMeterHold{1};

class StreamDemand {
 public:
  using Clock = std::chrono::steady_clock;

  void set_transmit_rooms(bool any);
  void set_voice_activation(bool listening);
  void set_microphone_test(bool running);
  void meter_read(Clock::time_point now);
  // A mixer source got samples.
  void sound_arrived();

  bool input_wanted(Clock::time_point now) const;
  // The microphone test, or sound pushed while the output was closed. Once open, the output
  // stays so while the mixer plays.
  bool output_wanted() const;
  bool microphone_test() const { return microphone_test_.load(); }
  // Pushes so far: the device thread keeps an output open that got one since its last look.
  std::uint64_t sound_pushes() const { return sound_pushes_.load(); }

  // The device thread's side: what it holds open, and how it is woken. An open output has taken
  // the sound that was waiting for it.
  void set_open(bool input, bool output);
  bool input_open() const { return input_open_.load(); }
  bool output_open() const { return output_open_.load(); }
  void wake_with(std::function<void()> wake);

 private:
  void wake();

  std::atomic<bool> transmit_rooms_{false};
  std::atomic<bool> voice_activation_{false};
  std::atomic<bool> microphone_test_{false};
  std::atomic<Clock::rep> last_meter_read_{Clock::time_point::min().time_since_epoch().count()};
  std::atomic<std::uint64_t> sound_pushes_{0};
  std::atomic<bool> sound_pending_{false};
  std::atomic<bool> input_open_{false};
  std::atomic<bool> output_open_{false};
  std::mutex wake_lock_;
  std::function<void()> wake_;
};

}  // namespace nubrel::audio_engine
