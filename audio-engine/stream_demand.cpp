#include "audio-engine/detail/stream_demand.h"

namespace nubrel::audio_engine {
namespace {

constexpr auto kNeverRead = StreamDemand::Clock::time_point::min().time_since_epoch().count();

}  // namespace

void StreamDemand::set_transmit_rooms(bool any) {
  if (transmit_rooms_.exchange(any) != any) wake();
}

void StreamDemand::set_voice_activation(bool listening) {
  if (voice_activation_.exchange(listening) != listening) wake();
}

void StreamDemand::set_microphone_test(bool running) {
  if (microphone_test_.exchange(running) != running) wake();
}

// The page reads its meters once a frame and a room pushes every 10 ms: only the read or push that
// starts a demand wakes, so a device that cannot open is not asked again at their pace.
void StreamDemand::meter_read(Clock::time_point now) {
  const auto previous = last_meter_read_.exchange(now.time_since_epoch().count());
  const bool held =
      previous != kNeverRead && now < Clock::time_point(Clock::duration(previous)) + kMeterHold;
  if (!held && !input_open()) wake();
}

void StreamDemand::sound_arrived() {
  sound_pushes_.fetch_add(1);
  if (!output_open() && !sound_pending_.exchange(true)) wake();
}

bool StreamDemand::input_wanted(Clock::time_point now) const {
  if (transmit_rooms_ || voice_activation_ || microphone_test_) return true;
  const auto last = last_meter_read_.load();
  return last != kNeverRead && now < Clock::time_point(Clock::duration(last)) + kMeterHold;
}

bool StreamDemand::output_wanted() const { return microphone_test() || sound_pending_.load(); }

void StreamDemand::set_open(bool input, bool output) {
  input_open_.store(input);
  output_open_.store(output);
  if (output) sound_pending_.store(false);
}

void StreamDemand::wake_with(std::function<void()> wake) {
  std::lock_guard lock(wake_lock_);
  wake_ = std::move(wake);
}

void StreamDemand::wake() {
  std::lock_guard lock(wake_lock_);
  if (wake_) wake_();
}

}  // namespace nubrel::audio_engine
