#include "audio-engine/detail/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/soft_limit.h"

namespace nubrel::audio_engine {
namespace {

constexpr double kMinRate = 0.99;
constexpr double kMaxRate = 1.01;
constexpr double kRatePerTargetError = 0.04;
constexpr float kDominancePeak = 0.001f;
constexpr float kMaxBusGain = 6.0f;
constexpr float kMaxParticipantVolume = 2.0f;

float decibels_to_gain(float db) { return std::pow(10.0f, db / 20.0f); }
float clamp_db(float db) { return std::clamp(db, -60.0f, 0.0f); }

void add_saturating(std::uint64_t& counter, std::uint64_t amount) {
  counter = amount > std::numeric_limits<std::uint64_t>::max() - counter
                ? std::numeric_limits<std::uint64_t>::max()
                : counter + amount;
}

std::uint64_t saturated_increment(std::uint64_t counter) {
  return counter == std::numeric_limits<std::uint64_t>::max() ? counter : counter + 1;
}

float peak_of_next_block(const SampleRing::Window& window) {
  const float* samples = window.data();
  std::size_t count = std::min(window.size(), kBlockFrames);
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

// The renderer's pass over the sources, for the length of one block.
class Pass {
 public:
  explicit Pass(ReaderPasses& passes) : passes_(passes) { passes_.begin(); }
  ~Pass() { passes_.end(); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  ReaderPasses& passes_;
};

}  // namespace

double playback_rate(std::size_t buffered) {
  double error = (double(buffered) - double(kStartFill)) / double(kStartFill);
  return std::clamp(1.0 + kRatePerTargetError * error, kMinRate, kMaxRate);
}

std::size_t underrun_threshold(double rate) {
  return std::size_t(std::ceil(rate * double(kBlockFrames))) + 1;
}

void Mixer::push_source_samples(const Uuid& bus, std::string_view name,
                                std::optional<std::string_view> participant,
                                std::span<const std::int16_t> samples) {
  bool changed = false;
  auto found = sources_.find(KeyView{bus, name});
  if (found == sources_.end()) {
    found = sources_.try_emplace(MixerSourceKey{bus, std::string(name)}, std::make_shared<MixerSource>()).first;
    changed = true;
  }
  MixerSource& source = *found->second;
  if (!source.participant && participant) {
    source.participant = std::string(*participant);
    changed = true;
  }

  if (std::size_t lost = source.buffer.append(samples, passes_); lost > 0) {
    source.phase.store(0, std::memory_order_relaxed);
    add_saturating(source.dropped_samples, lost);
  }
  // Pairs with the fence of stop_on_underrun, so a refilled source is never left stopped: either
  // this sees the stop, or the renderer sees these samples.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!source.playing.load(std::memory_order_relaxed) && source.buffer.size() >= kStartFill) {
    source.playing.store(true, std::memory_order_relaxed);
  }

  if (changed) {
    publish_scene();
  } else {
    scene_.collect();
  }
  if (pushed_) pushed_(samples);
}

void Mixer::remove_remote_source(const Uuid& bus, std::string_view name) {
  if (auto found = sources_.find(KeyView{bus, name}); found != sources_.end()) {
    sources_.erase(found);
    publish_scene();
  }
}

void Mixer::remove_bus_sources(const Uuid& bus) {
  if (std::erase_if(sources_, [&](const auto& entry) { return entry.first.bus == bus; }) > 0) publish_scene();
}

void Mixer::remove_bus(const Uuid& bus) {
  bus_settings_.erase(bus);
  std::erase_if(sources_, [&](const auto& entry) { return entry.first.bus == bus; });
  publish_scene();
}

std::optional<settings::BusSettings> Mixer::set_bus_settings(const Uuid& bus, const settings::BusSettings& settings) {
  auto [entry, inserted] = bus_settings_.try_emplace(bus, settings);
  std::optional<settings::BusSettings> replaced;
  if (!inserted) replaced = std::exchange(entry->second, settings);
  publish_scene();
  return replaced;
}

void Mixer::store_participant_volume(std::string_view identity, float gain) {
  if (std::fabs(gain - 1.0f) < std::numeric_limits<float>::epsilon()) {
    if (auto found = participant_volumes_.find(identity); found != participant_volumes_.end()) {
      participant_volumes_.erase(found);
    }
  } else {
    float stored = std::clamp(gain, 0.0f, kMaxParticipantVolume);
    if (auto found = participant_volumes_.find(identity); found != participant_volumes_.end()) {
      found->second = stored;
    } else {
      participant_volumes_.emplace(std::string(identity), stored);
    }
  }
  publish_scene();
}

void Mixer::replace_participant_volumes(const std::map<std::string, float>& volumes) {
  std::map<std::string, float, std::less<>> replaced;
  for (const auto& [identity, gain] : volumes) {
    if (std::isfinite(gain)) replaced.emplace(identity, std::clamp(gain, 0.0f, kMaxParticipantVolume));
  }
  participant_volumes_ = std::move(replaced);
  publish_scene();
}

void Mixer::set_tx_attenuation(std::optional<float> db) {
  tx_attenuation_db_.store(db ? clamp_db(*db) : std::numeric_limits<float>::quiet_NaN(),
                           std::memory_order_relaxed);
}

std::optional<float> Mixer::tx_attenuation_db() const {
  float db = tx_attenuation_db_.load(std::memory_order_relaxed);
  return std::isnan(db) ? std::nullopt : std::optional<float>(db);
}

void Mixer::publish_scene() {
  Scene scene;
  scene.reserve(sources_.size());
  const settings::BusSettings defaults{};
  for (const auto& [key, source] : sources_) {
    auto settings = bus_settings_.find(key.bus);
    bool has_settings = settings != bus_settings_.end();
    float volume = 1.0f;
    if (source->participant) {
      if (auto entry = participant_volumes_.find(*source->participant); entry != participant_volumes_.end()) {
        float clamped = std::clamp(entry->second, 0.0f, kMaxParticipantVolume);
        volume = clamped * clamped;
      }
    }
    scene.push_back(ScenePart{source, key.bus, has_settings ? settings->second : defaults, has_settings, volume});
  }
  scene_.publish(std::move(scene));
}

const Mixer::ScenePart* Mixer::select_dominant_source(const Scene& scene) {
  const ScenePart* dominant = nullptr;
  float dominant_peak = 0;
  for (const ScenePart& part : scene) {
    const MixerSource& source = *part.source;
    if (!source.playing.load(std::memory_order_relaxed)) continue;
    if (!part.has_settings || part.settings.muted) continue;
    float peak = peak_of_next_block(source.buffer.window());
    if (!(peak > kDominancePeak)) continue;
    // Equal candidates: the one met last wins.
    if (dominant != nullptr &&
        std::make_tuple(part.settings.priority, int(part.settings.policy), peak) <
            std::make_tuple(dominant->settings.priority, int(dominant->settings.policy), dominant_peak)) {
      continue;
    }
    dominant = &part;
    dominant_peak = peak;
  }
  return dominant;
}

bool Mixer::render_mixer(std::span<float, kBlockFloats> block) {
  std::fill(block.begin(), block.end(), 0.0f);
  const Scene* scene = scene_.take();
  if (scene == nullptr) return false;
  Pass pass(passes_);

  const ScenePart* dominant = select_dominant_source(*scene);
  float duck_factor = dominant != nullptr ? decibels_to_gain(clamp_db(dominant->settings.duck_db)) : 1.0f;
  float attenuation_db = tx_attenuation_db_.load(std::memory_order_relaxed);
  float attenuation = transmitting() && !std::isnan(attenuation_db) ? decibels_to_gain(attenuation_db) : 1.0f;
  bool deafen = this->deafen();
  bool played = false;

  for (const ScenePart& part : *scene) {
    MixerSource& source = *part.source;
    const settings::BusSettings& settings = part.settings;

    float duck = 1.0f;
    if (dominant != nullptr && part.bus != dominant->bus && !(dominant->settings.priority < settings.priority)) {
      switch (dominant->settings.policy) {
        case settings::MixPolicy::mix: duck = 1.0f; break;
        case settings::MixPolicy::duck: duck = duck_factor; break;
        case settings::MixPolicy::exclusive: duck = 0.0f; break;
      }
    }

    float gain = settings.muted || deafen
                     ? 0.0f
                     : std::clamp(settings.gain, 0.0f, kMaxBusGain) * part.volume * duck * attenuation;
    const SampleRing::Window samples = source.buffer.window();
    double rate = playback_rate(samples.size());
    bool playing = source.playing.load(std::memory_order_relaxed);
    if (playing && samples.size() < underrun_threshold(rate)) {
      stop_on_underrun(source);
      playing = false;
    }

    float left = 1.0f, right = 1.0f;
    if (!std::isnan(settings.pan)) {
      float pan = std::clamp(settings.pan, -1.0f, 1.0f);
      left = std::min(1.0f, 1.0f - pan);
      right = std::min(1.0f, 1.0f + pan);
    }
    if (playing) {
      render_source(source, samples, gain, left, right, rate, block);
      played = true;
    }
  }

  if (!played) return false;
  for (float& value : block) value = soft_limit(value);
  return true;
}

void Mixer::stop_on_underrun(MixerSource& source) {
  source.playing.store(false, std::memory_order_relaxed);
  source.phase.store(0, std::memory_order_relaxed);
  source.underruns.store(saturated_increment(source.underruns.load(std::memory_order_relaxed)),
                         std::memory_order_relaxed);
  // Pairs with the fence of a push: a push racing this stop may have seen the source still
  // playing, and then its samples are seen here.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (source.buffer.size() >= kStartFill) source.playing.store(true, std::memory_order_relaxed);
}

// Frame f reads at phase + f * rate from the oldest buffered sample, interpolating linearly;
// past the last sample it plays nothing.
void Mixer::render_source(MixerSource& source, const SampleRing::Window& samples, float gain, float left,
                          float right, double rate, std::span<float, kBlockFloats> block) {
  const float* buffer = samples.data();
  const std::size_t buffered = samples.size();
  const double start = source.phase.load(std::memory_order_relaxed);
  const float left_gain = gain * left, right_gain = gain * right;
  for (std::size_t frame = 0; frame < kBlockFrames; ++frame) {
    double position = start + double(frame) * rate;
    auto index = std::size_t(position);
    if (index >= buffered) break;
    float first = buffer[index];
    float second = index + 1 < buffered ? buffer[index + 1] : first;
    float sample = float(first + (second - first) * (position - double(index)));
    block[2 * frame] += sample * left_gain;
    block[2 * frame + 1] += sample * right_gain;
  }
  double end = start + double(kBlockFrames) * rate;
  auto whole = std::size_t(end);
  source.buffer.consume(samples, whole);
  source.phase.store(end - double(whole), std::memory_order_relaxed);
}

settings::MixerDiagnostics Mixer::collect_mixer_diagnostics() const {
  settings::MixerDiagnostics diagnostics;
  diagnostics.deafen = deafen();
  diagnostics.streams = sources_.size();
  bool first = true;
  for (const auto& [key, source] : sources_) {
    if (source->playing.load(std::memory_order_relaxed)) ++diagnostics.ready_streams;
    double buffered = double(source->buffer.size()) - source->phase.load(std::memory_order_relaxed);
    double buffered_ms = std::max(buffered, 0.0) / 48.0;
    diagnostics.buffered_ms_min = first ? buffered_ms : std::min(diagnostics.buffered_ms_min, buffered_ms);
    diagnostics.buffered_ms_max = first ? buffered_ms : std::max(diagnostics.buffered_ms_max, buffered_ms);
    first = false;
    add_saturating(diagnostics.underruns, source->underruns.load(std::memory_order_relaxed));
    add_saturating(diagnostics.dropped_samples, source->dropped_samples);
  }
  return diagnostics;
}

const MixerSource* Mixer::source(const Uuid& bus, std::string_view name) const {
  auto found = sources_.find(KeyView{bus, name});
  return found == sources_.end() ? nullptr : found->second.get();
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
