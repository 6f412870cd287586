// The page's audio commands: the device list, the device choice, trying out capture settings
// and the diagnostics snapshot. Results are JSON values (null for success without a value);
// every device failure is "audio_device_unavailable". The tasks do their blocking work on the
// runtime's blocking pool; what they are given by reference must outlive them.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio-engine/detail/device_requests.h"
#include "audio-engine/engine.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/sound/sound_system.h"
#include "settings/preferences.h"

namespace nubrel::audio_engine {

class AudioEngine;

inline constexpr std::chrono::seconds kSessionStatsLimit{4};

// What the voice sessions give the diagnostics.
class VoiceSessionStats {
 public:
  virtual ~VoiceSessionStats() = default;
  // One statistics object per voice room; cancellable.
  virtual boost::asio::awaitable<std::vector<Json>> collect_session_stats() = 0;
  virtual ConnectionQuality connection_quality_level() = 0;
};

struct DiagnosticsSources {
  AudioEngine& engine;
  Guarded<settings::Preferences>& prefs;
  VoiceSessionStats& sessions;
  std::string_view version;
  bool overlay_wayland_limited = false;
  std::string_view overlay_backend;
};

boost::asio::awaitable<Result<Json>> audio_devices_command(boost::asio::any_io_executor blocking,
                                                           std::shared_ptr<platform::sound::SoundSystem> sound);

// Stores nothing. The push-to-talk target is cleared even when it fails.
boost::asio::awaitable<Result<Json>> configure_audio_command(boost::asio::any_io_executor blocking,
                                                             std::shared_ptr<AudioEngine> engine,
                                                             DeviceRequestSender requests,
                                                             std::optional<std::string> input,
                                                             std::optional<std::string> output);

// Fails with "invalid_preferences", changing nothing, when a value is outside its control's range.
Result<Json> preview_dsp_command(AudioEngine& engine, const settings::Dsp& value);

// Never fails: statistics that miss `stats_limit` leave `network` empty and say so.
// `detailed_stats` is accepted for the page; statistics are always gathered in full.
boost::asio::awaitable<Json> diagnostics_command(DiagnosticsSources sources, bool detailed_stats,
                                                 std::chrono::milliseconds stats_limit = kSessionStatsLimit);

}  // namespace nubrel::audio_engine
