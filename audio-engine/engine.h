// The audio engine's front door. `start_engine` starts the sound system, the capture queue and
// the device and capture threads; finishing that start with the voice room session gives the
// engine, which owns them all and stops and joins its threads when the last holder lets it go.
// The rest of the client meets the engine through the roles below, each given to the code that
// needs only it. Everything else in audio-engine/ is the engine's own (audio-engine/detail/).
//
// The roles are interfaces only, over base and the settings records. The three that the layers
// under the engine use are theirs (settings/engine_targets.h, service/voice_rooms.h), so they
// name what they use of it without including this header.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/broadcast.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "service/voice_rooms.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"
#include "settings/engine_targets.h"
#include "settings/event_records.h"
#include "settings/preferences.h"

namespace nubrel::audio_engine {

// Call quality from 1 (low) to 3 (optimal); 1 without a voice session.
using ConnectionQuality = std::uint8_t;

// The network transmitted to, or nothing.
using TransmitState = std::optional<Uuid>;

inline constexpr std::size_t kBroadcastCapacity = 64;

using settings::TransmitTargets;

// What push-to-talk steers. Each call takes the engine's own locks, which come last in the lock
// order.
class PushToTalk : public TransmitTargets {
 public:
  // Whether push-to-talk may transmit on the network, else why not: "room_not_connected",
  // "tx_denied" (its room published no microphone), "microphone_unavailable" or "microphone_muted".
  virtual Status may_transmit_on(const Uuid& network) = 0;
  virtual void play_network_change_cue() = 0;
  // Muting also withdraws the push-to-talk target.
  virtual void set_microphone_muted(bool muted) = 0;
  virtual void set_deafen(bool deafen) = 0;
};

using settings::EngineSettings;

// What the page's meters read and switch.
class EngineLevels {
 public:
  virtual ~EngineLevels() = default;
  // A read keeps the microphone running for a second: the meters are read while they show.
  virtual settings::LevelMeter capture_level() const = 0;
  // Fails with "audio_device_unavailable" when switching on while a stream is down.
  virtual Status set_microphone_monitor(bool enabled) = 0;
  virtual ConnectionQuality connection_quality_level() const = 0;
  // The level after measuring the rooms, which are asked at most once a second; cancellable.
  virtual boost::asio::awaitable<ConnectionQuality> measure_connection_quality() = 0;
};

// What the telemetry report and the diagnostics read.
class EngineDiagnostics {
 public:
  virtual ~EngineDiagnostics() = default;
  virtual settings::MixerDiagnostics mixer_diagnostics() = 0;
  virtual std::uint64_t dropped_capture_frames() const = 0;
  virtual bool input_alive() const = 0;
  virtual bool output_alive() const = 0;
  // One entry per joined voice room; cancellable.
  virtual boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() = 0;
};

using service::VoiceRooms;

// Every role, with the two states the page follows and the device choice.
class Engine : public PushToTalk,
               public EngineSettings,
               public EngineLevels,
               public EngineDiagnostics,
               public VoiceRooms {
 public:
  // Push-to-talk and the preferences both play the cue; one member serves both.
  using EngineSettings::play_network_change_cue;

  // Blocking: waits for the device thread.
  virtual Status select_audio_devices(const std::optional<std::string>& input,
                                      const std::optional<std::string>& output) = 0;

  // Only changes are announced.
  virtual BroadcastReceiver<TransmitState> subscribe_transmit_state() = 0;
  virtual TransmitState current_transmit_state() = 0;
  virtual BroadcastReceiver<settings::VoiceState> subscribe_voice_state() = 0;
  // Whether the network's room is up, or coming back, now: a quick reconnect announces the old
  // room's "DISCONNECTED" after the new room is up.
  virtual bool holds_live_room(const Uuid& network) = 0;
  // Who is in each live room, this client included.
  virtual std::map<Uuid, std::size_t> room_head_counts() = 0;
};

class AudioEngine;
struct GuardedSessions;

// The voice room session, to which the running engine hands its rooms.
class VoiceRoomSession : public VoiceRooms {
 public:
  // One record per voice room; never fails; cancellable.
  virtual boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() = 0;
  // On the way out: cancels the connects and closes still running in the background.
  virtual void stop() = 0;
};

// Builds the voice room session over the engine's state and its table of voice sessions.
using VoiceRoomSessionMaker =
    std::function<std::shared_ptr<VoiceRoomSession>(std::shared_ptr<AudioEngine>, std::shared_ptr<GuardedSessions>)>;

// What the diagnostics snapshot reports beside the engine's own figures.
struct DiagnosticsContext {
  Guarded<settings::Preferences>& prefs;
  std::string_view version;
  bool overlay_wayland_limited = false;
  std::string_view overlay_backend;
};

// The engine with its sound system, and the bodies of its page commands. Results are JSON
// values (null for success without a value); every device failure is "audio_device_unavailable".
class RunningEngine : public Engine {
 public:
  virtual boost::asio::awaitable<Result<Json>> audio_devices() = 0;
  // Stores nothing. The push-to-talk target is cleared even when it fails.
  virtual boost::asio::awaitable<Result<Json>> configure_audio(std::optional<std::string> input,
                                                               std::optional<std::string> output) = 0;
  // Fails with "invalid_preferences", changing nothing, when a value is outside its control's range.
  virtual Result<Json> preview_dsp(const settings::Dsp& dsp) = 0;
  // Never fails: statistics that take too long leave `network` empty and say so.
  virtual boost::asio::awaitable<Json> diagnostics(DiagnosticsContext context, bool detailed_stats) = 0;

  // Stops and joins the device and capture threads, which closes the sound streams; the last
  // holder letting the engine go does the same.
  virtual void stop() = 0;
};

// The engine between its start and its voice room session: the sound and the threads run and take
// the saved settings, but there is no engine to command yet. Set-up finishes it once, before any
// command can run; left unfinished, it stops and joins its threads as it goes.
class StartingEngine : public EngineSettings {
 public:
  // Once: the engine takes over the sound system and the threads, and holds its voice room
  // session for as long as it runs.
  virtual std::shared_ptr<RunningEngine> finish(const VoiceRoomSessionMaker& make) = 0;
};

// Frames reach the voice rooms on `executor`; device listings run on `blocking`. When the sound
// layer cannot start, the engine runs without devices, so its commands answer as for unplugged
// ones, and says so on standard error.
std::shared_ptr<StartingEngine> start_engine(boost::asio::any_io_executor executor,
                                             boost::asio::any_io_executor blocking);

// Loads the noise suppressor's shipped library at program start, before any engine: the running
// program then never mixes its code with files an update put in place since.
void load_noise_suppressor_library();

}  // namespace nubrel::audio_engine
