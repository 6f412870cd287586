// Everything the user hears: named sources of 48 kHz mono audio, grouped in buses, mixed into
// 10 ms blocks of stereo floats. Not thread-safe: the engine's mixer lock guards every call.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "audio-engine/sample_ring.h"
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

struct MixerSource {
  MixerSource() : buffer(kSourceCapacity) {}
  SampleRing buffer;
  std::optional<std::string> participant;
  double phase = 0;
  std::uint64_t underruns = 0;
  std::uint64_t dropped_samples = 0;
  bool playing = false;
};

// Playback rate that steers a source's fill towards the 60 ms target.
double playback_rate(std::size_t buffered);
// Fewest buffered samples a playing source needs to play a whole block at that rate.
std::size_t underrun_threshold(double rate);
// Soft knee above 0.9; the result stays below 0.97 in magnitude.
float soft_limit(float x);

class Mixer {
 public:
  void push_source_samples(const Uuid& bus, std::string_view name,
                           std::optional<std::string_view> participant,
                           std::span<const std::int16_t> samples);
  void remove_remote_source(const Uuid& bus, std::string_view name);
  void remove_bus_sources(const Uuid& bus);
  void remove_bus(const Uuid& bus);
  // Returns the settings replaced, if any.
  std::optional<settings::BusSettings> set_bus_settings(const Uuid& bus, const settings::BusSettings& settings);

  void store_participant_volume(std::string_view identity, float gain);
  void replace_participant_volumes(const std::map<std::string, float>& volumes);

  // Clamped to [-60, 0] dB; absent switches it off.
  void set_tx_attenuation(std::optional<float> db);
  void set_transmitting(bool on) { transmitting_ = on; }
  void set_deafen(bool on) { deafen_ = on; }

  // Real-time safe: no allocation, no lock, no I/O.
  void render_mixer(std::span<float, kBlockFloats> block);
  settings::MixerDiagnostics collect_mixer_diagnostics() const;

  const MixerSource* source(const Uuid& bus, std::string_view name) const;
  std::optional<float> participant_volume(std::string_view identity) const;
  std::optional<settings::BusSettings> bus_settings(const Uuid& bus) const;
  std::optional<float> tx_attenuation_db() const { return tx_attenuation_db_; }
  bool transmitting() const { return transmitting_; }
  bool deafen() const { return deafen_; }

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
  using Sources = std::map<MixerSourceKey, MixerSource, KeyOrder>;

  const Sources::value_type* select_dominant_source() const;
  void render_source(MixerSource& source, float gain, float left, float right, double rate,
                     std::span<float, kBlockFloats> block);

  std::optional<float> tx_attenuation_db_;
  std::map<Uuid, settings::BusSettings> bus_settings_;
  Sources sources_;
  std::map<std::string, float, std::less<>> participant_volumes_;
  bool deafen_ = false;
  bool transmitting_ = false;
};

}  // namespace nubrel::audio_engine
