#include "audio-engine/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nubrel::audio_engine {
namespace {

constexpr double kMinRate = 0.99;
constexpr double kMaxRate = 1.01;
constexpr double kRatePerTargetError = 0.04;
constexpr float kDominancePeak = 0.001f;
constexpr float kMaxBusGain = 6.0f;
constexpr float kMaxParticipantVolume = 2.0f;
constexpr float kLimiterKnee = 0.9f;
constexpr float kLimiterDepth = 0.07f;

float decibels_to_gain(float db) { return std::pow(10.0f, db / 20.0f); }
float clamp_db(float db) { return std::clamp(db, -60.0f, 0.0f); }

void add_saturating(std::uint64_t& counter, std::uint64_t amount) {
  counter = amount > std::numeric_limits<std::uint64_t>::max() - counter
                ? std::numeric_limits<std::uint64_t>::max()
                : counter + amount;
}

float peak_of_next_block(const MixerSource& source) {
  const float* samples = source.buffer.data();
  std::size_t count = std::min(source.buffer.size(), kBlockFrames);
  // Independent lanes let the compiler use vector maxima.
  constexpr std::size_t kLanes = 8;
  float lanes[kLanes] = {};
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      float magnitude = std::fabs(samples[i + lane]);
      lanes[lane] = lanes[lane] < magnitude ? magnitude : lanes[lane];
    }
  }
  float peak = 0;
  for (; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  for (float lane : lanes) peak = std::max(peak, lane);
  return peak;
}

}  // namespace

double playback_rate(std::size_t buffered) {
  double error = (double(buffered) - double(kStartFill)) / double(kStartFill);
  return std::clamp(1.0 + kRatePerTargetError * error, kMinRate, kMaxRate);
}

std::size_t underrun_threshold(double rate) {
  return std::size_t(std::ceil(rate * double(kBlockFrames))) + 1;
}

float soft_limit(float x) {
  float magnitude = std::fabs(x);
  if (!(magnitude > kLimiterKnee)) return x;
  float limited = kLimiterKnee + kLimiterDepth * (1.0f - std::exp(-(magnitude - kLimiterKnee) / kLimiterDepth));
  return std::copysign(limited, x);
}

void Mixer::push_source_samples(const Uuid& bus, std::string_view name,
                                std::optional<std::string_view> participant,
                                std::span<const std::int16_t> samples) {
  auto found = sources_.find(KeyView{bus, name});
  if (found == sources_.end()) {
    found = sources_.try_emplace(MixerSourceKey{bus, std::string(name)}).first;
  }
  MixerSource& source = found->second;
  if (!source.participant && participant) source.participant = std::string(*participant);

  std::size_t buffered = source.buffer.size();
  std::size_t total = buffered + samples.size();
  if (total > kSourceCapacity) {
    std::size_t over = total - kSourceCapacity;
    source.buffer.pop_front(std::min(buffered, over));
    source.phase = 0;
    add_saturating(source.dropped_samples, over);
    if (over > buffered) samples = samples.subspan(std::min(over - buffered, samples.size()));
  }
  for (auto sample : samples) source.buffer.push_back(float(sample) / 32768.0f);
  if (!source.playing && source.buffer.size() >= kStartFill) source.playing = true;
}

void Mixer::remove_remote_source(const Uuid& bus, std::string_view name) {
  if (auto found = sources_.find(KeyView{bus, name}); found != sources_.end()) sources_.erase(found);
}

void Mixer::remove_bus_sources(const Uuid& bus) {
  std::erase_if(sources_, [&](const auto& entry) { return entry.first.bus == bus; });
}

void Mixer::remove_bus(const Uuid& bus) {
  bus_settings_.erase(bus);
  remove_bus_sources(bus);
}

std::optional<settings::BusSettings> Mixer::set_bus_settings(const Uuid& bus, const settings::BusSettings& settings) {
  auto [entry, inserted] = bus_settings_.try_emplace(bus, settings);
  if (inserted) return std::nullopt;
  return std::exchange(entry->second, settings);
}

void Mixer::store_participant_volume(std::string_view identity, float gain) {
  if (std::fabs(gain - 1.0f) < std::numeric_limits<float>::epsilon()) {
    if (auto found = participant_volumes_.find(identity); found != participant_volumes_.end()) {
      participant_volumes_.erase(found);
    }
    return;
  }
  float stored = std::clamp(gain, 0.0f, kMaxParticipantVolume);
  if (auto found = participant_volumes_.find(identity); found != participant_volumes_.end()) {
    found->second = stored;
  } else {
    participant_volumes_.emplace(std::string(identity), stored);
  }
}

void Mixer::replace_participant_volumes(const std::map<std::string, float>& volumes) {
  std::map<std::string, float, std::less<>> replaced;
  for (const auto& [identity, gain] : volumes) {
    if (std::isfinite(gain)) replaced.emplace(identity, std::clamp(gain, 0.0f, kMaxParticipantVolume));
  }
  participant_volumes_ = std::move(replaced);
}

void Mixer::set_tx_attenuation(std::optional<float> db) {
  tx_attenuation_db_ = db ? std::optional<float>(clamp_db(*db)) : std::nullopt;
}

const Mixer::Sources::value_type* Mixer::select_dominant_source() const {
  const Sources::value_type* dominant = nullptr;
  const settings::BusSettings* dominant_settings = nullptr;
  float dominant_peak = 0;
  for (const auto& entry : sources_) {
    const MixerSource& source = entry.second;
    if (!source.playing) continue;
    auto settings = bus_settings_.find(entry.first.bus);
    if (settings == bus_settings_.end() || settings->second.muted) continue;
    float peak = peak_of_next_block(source);
    if (!(peak > kDominancePeak)) continue;
    const settings::BusSettings& candidate = settings->second;
    // Equal candidates: the one met last wins.
    if (dominant != nullptr &&
        std::make_tuple(candidate.priority, int(candidate.policy), peak) <
            std::make_tuple(dominant_settings->priority, int(dominant_settings->policy), dominant_peak)) {
      continue;
    }
    dominant = &entry;
    dominant_settings = &candidate;
    dominant_peak = peak;
  }
  return dominant;
}

void Mixer::render_mixer(std::span<float, kBlockFloats> block) {
  std::fill(block.begin(), block.end(), 0.0f);

  const auto* dominant = select_dominant_source();
  const settings::BusSettings* dominant_settings = nullptr;
  float duck_factor = 1.0f;
  if (dominant != nullptr) {
    dominant_settings = &bus_settings_.find(dominant->first.bus)->second;
    duck_factor = decibels_to_gain(clamp_db(dominant_settings->duck_db));
  }
  float attenuation = transmitting_ && tx_attenuation_db_ ? decibels_to_gain(*tx_attenuation_db_) : 1.0f;
  const settings::BusSettings defaults{};

  for (auto& [key, source] : sources_) {
    auto found = bus_settings_.find(key.bus);
    bool has_settings = found != bus_settings_.end();
    const settings::BusSettings& settings = has_settings ? found->second : defaults;

    float volume = 1.0f;
    if (source.participant) {
      if (auto entry = participant_volumes_.find(*source.participant); entry != participant_volumes_.end()) {
        float clamped = std::clamp(entry->second, 0.0f, kMaxParticipantVolume);
        volume = clamped * clamped;
      }
    }

    float duck = 1.0f;
    if (dominant != nullptr && key.bus != dominant->first.bus &&
        !(dominant_settings->priority < settings.priority)) {
      switch (dominant_settings->policy) {
        case settings::MixPolicy::mix: duck = 1.0f; break;
        case settings::MixPolicy::duck: duck = duck_factor; break;
        case settings::MixPolicy::exclusive: duck = 0.0f; break;
      }
    }

    float gain = settings.muted || deafen_
                     ? 0.0f
                     : std::clamp(settings.gain, 0.0f, kMaxBusGain) * volume * duck * attenuation;
    double rate = playback_rate(source.buffer.size());

    if (source.playing && source.buffer.size() < underrun_threshold(rate)) {
      source.playing = false;
      source.phase = 0;
      add_saturating(source.underruns, 1);
    }

    float left = 1.0f, right = 1.0f;
    if (!std::isnan(settings.pan)) {
      float pan = std::clamp(settings.pan, -1.0f, 1.0f);
      left = std::min(1.0f, 1.0f - pan);
      right = std::min(1.0f, 1.0f + pan);
    }
    if (source.playing) render_source(source, gain, left, right, rate, block);
  }

  for (float& value : block) value = soft_limit(value);
}

// Frame f reads at phase + f * rate from the oldest buffered sample, interpolating linearly;
// past the last sample it plays nothing.
void Mixer::render_source(MixerSource& source, float gain, float left, float right, double rate,
                          std::span<float, kBlockFloats> block) {
  const float* samples = source.buffer.data();
  const std::size_t buffered = source.buffer.size();
  const double start = source.phase;
  const float left_gain = gain * left, right_gain = gain * right;
  for (std::size_t frame = 0; frame < kBlockFrames; ++frame) {
    double position = start + double(frame) * rate;
    auto index = std::size_t(position);
    if (index >= buffered) break;
    float first = samples[index];
    float second = index + 1 < buffered ? samples[index + 1] : first;
    float sample = float(first + (second - first) * (position - double(index)));
    block[2 * frame] += sample * left_gain;
    block[2 * frame + 1] += sample * right_gain;
  }
  double end = start + double(kBlockFrames) * rate;
  auto whole = std::size_t(end);
  source.buffer.pop_front(std::min(whole, buffered));
  source.phase = end - double(whole);
}

settings::MixerDiagnostics Mixer::collect_mixer_diagnostics() const {
  settings::MixerDiagnostics diagnostics;
  diagnostics.deafen = deafen_;
  diagnostics.streams = sources_.size();
  bool first = true;
  for (const auto& [key, source] : sources_) {
    if (source.playing) ++diagnostics.ready_streams;
    double buffered_ms = std::max(double(source.buffer.size()) - source.phase, 0.0) / 48.0;
    diagnostics.buffered_ms_min = first ? buffered_ms : std::min(diagnostics.buffered_ms_min, buffered_ms);
    diagnostics.buffered_ms_max = first ? buffered_ms : std::max(diagnostics.buffered_ms_max, buffered_ms);
    first = false;
    add_saturating(diagnostics.underruns, source.underruns);
    add_saturating(diagnostics.dropped_samples, source.dropped_samples);
  }
  return diagnostics;
}

const MixerSource* Mixer::source(const Uuid& bus, std::string_view name) const {
  auto found = sources_.find(KeyView{bus, name});
  return found == sources_.end() ? nullptr : &found->second;
}

std::optional<float> Mixer::participant_volume(std::string_view identity) const {
  auto found = participant_volumes_.find(identity);
  return found == participant_volumes_.end() ? std::nullopt : std::optional<float>(found->second);
}

std::optional<settings::BusSettings> Mixer::bus_settings(const Uuid& bus) const {
  auto found = bus_settings_.find(bus);
  return found == bus_settings_.end() ? std::nullopt : std::optional<settings::BusSettings>(found->second);
}

}  // namespace nubrel::audio_engine
