// Everything the user hears: named sources of 48 kHz mono audio, grouped in buses, mixed into
// 10 ms blocks of stereo floats.
//
// Two sides. The control side is every call but render_mixer: one call at a time, under the
// engine's mixer lock; it allocates, builds and frees. render_mixer runs on the output thread, one
// renderer at a time, alongside the control side and without its lock: it plays the sources and
// settings the control side last published and reads each source's samples through its ring, so
// it never allocates, frees or waits.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio-engine/detail/mixer_handoff.h"
#include "audio-engine/detail/sample_ring.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"

namespace nubrel::audio_engine {

// Fixed buses no network can have (not version-4 UUIDs).
inline constexpr Uuid NETWORK_CHANGE_BUS{{0x6e, 0x75, 0x62, 0x72, 0x65, 0x6c, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr Uuid MICROPHONE_MONITOR_BUS{{0x6e, 0x75, 0x62, 0x72, 0x65, 0x6c, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

inline constexpr std::size_t kSourceCapacity = 12000;  // 250 ms
inline constexpr std::size_t kStartFill = 2880;        // 60 ms, also the drift target
inline constexpr std::size_t kBlockFrames = 480;       // 10 ms
inline constexpr std::size_t kBlockFloats = 2 * kBlockFrames;

struct MixerSourceKey {
  Uuid bus;
  std::string name;
};

// The control side owns `participant` and `dropped_samples`, the renderer `phase` and `underruns`
// (an overflowing push also restarts the phase); pushes start a source playing and the renderer
// stops it.
struct MixerSource {
  SampleRing buffer{kSourceCapacity};
  std::optional<std::string> participant;
  std::atomic<double> phase{0};
  std::atomic<std::uint64_t> underruns{0};
  std::uint64_t dropped_samples = 0;
  std::atomic<bool> playing{false};
};

// Playback rate that steers a source's fill towards the 60 ms target.
double playback_rate(std::size_t buffered);
// Fewest buffered samples a playing source needs to play a whole block at that rate.
std::size_t underrun_threshold(double rate);

class Mixer {
 public:
  void push_source_samples(const Uuid& bus, std::string_view name,
                           std::optional<std::string_view> participant,
                           std::span<const std::int16_t> samples);
  // Called after every push with its samples, on the pushing thread: the engine opens a closed
  // output on it.
  using PushObserver = std::function<void(std::span<const std::int16_t>)>;
  void on_push(PushObserver pushed) { pushed_ = std::move(pushed); }
  void remove_remote_source(const Uuid& bus, std::string_view name);
  void remove_bus_sources(const Uuid& bus);
  void remove_bus(const Uuid& bus);
  // Returns the settings replaced, if any.
  std::optional<settings::BusSettings> set_bus_settings(const Uuid& bus, const settings::BusSettings& settings);

  void store_participant_volume(std::string_view identity, float gain);
  void replace_participant_volumes(const std::map<std::string, float>& volumes);

  // Clamped to [-60, 0] dB; absent switches it off.
  void set_tx_attenuation(std::optional<float> db);
  void set_transmitting(bool on) { transmitting_.store(on, std::memory_order_relaxed); }
  void set_deafen(bool on) { deafen_.store(on, std::memory_order_relaxed); }

  // Real-time safe: no allocation, no lock, no I/O. One renderer at a time. False when no source
  // played, and the block is silence.
  bool render_mixer(std::span<float, kBlockFloats> block);
  settings::MixerDiagnostics collect_mixer_diagnostics() const;

  const MixerSource* source(const Uuid& bus, std::string_view name) const;
  std::optional<float> participant_volume(std::string_view identity) const;
  std::optional<settings::BusSettings> bus_settings(const Uuid& bus) const;
  std::optional<float> tx_attenuation_db() const;
  bool transmitting() const { return transmitting_.load(std::memory_order_relaxed); }
  bool deafen() const { return deafen_.load(std::memory_order_relaxed); }

 private:
  struct KeyOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.bus != b.bus) return a.bus < b.bus;
      return std::string_view(a.name) < std::string_view(b.name);
    }
  };
  struct KeyView {
    const Uuid& bus;
    std::string_view name;
  };
  using Sources = std::map<MixerSourceKey, std::shared_ptr<MixerSource>, KeyOrder>;

  // A source as the renderer plays it, with its bus's settings and its participant's volume.
  // Holding the source keeps it alive while the renderer may read it.
  struct ScenePart {
    std::shared_ptr<MixerSource> source;
    Uuid bus;
    settings::BusSettings settings;
    bool has_settings;  // a bus without settings never dominates
    float volume;
  };
  using Scene = std::vector<ScenePart>;

  void publish_scene();
  static const ScenePart* select_dominant_source(const Scene& scene);
  static void stop_on_underrun(MixerSource& source);
  static void render_source(MixerSource& source, const SampleRing::Window& samples, float gain, float left,
                            float right, double rate, std::span<float, kBlockFloats> block);

  // Control side.
  std::map<Uuid, settings::BusSettings> bus_settings_;
  Sources sources_;
  std::map<std::string, float, std::less<>> participant_volumes_;
  // Read by the renderer as they are; NaN is no attenuation.
  std::atomic<float> tx_attenuation_db_{std::numeric_limits<float>::quiet_NaN()};
  std::atomic<bool> deafen_{false};
  std::atomic<bool> transmitting_{false};
  Handoff<Scene> scene_;
  ReaderPasses passes_;
  PushObserver pushed_;
};

}  // namespace nubrel::audio_engine
