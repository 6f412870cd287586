// The arguments of the page's commands, one record per shape, read by the keys the page sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command_arguments.h"
#include "base/uuid_codec.h"
#include "settings/audio_settings.h"
#include "settings/overlay_options.h"
#include "settings/preferences.h"

namespace nubrel::app {

struct NoArgs {};
inline const JsonRecordTable<NoArgs>& json_record_table(JsonTag<NoArgs>) {
  static const JsonRecordTable<NoArgs> table("NoArgs", {}, {});
  return table;
}

// Declares a record's field table in one line per record.
#define NUBREL_COMMAND_ARGS(Record, ...)                                          \
  inline const JsonRecordTable<Record>& json_record_table(JsonTag<Record>) {      \
    static const JsonRecordTable<Record> table(#Record, Record{}, {__VA_ARGS__}); \
    return table;                                                                 \
  }

struct ApiArgs {
  std::string path;
  std::string method;
  std::optional<Json> body;
};
NUBREL_COMMAND_ARGS(ApiArgs, command_arg("path", &ApiArgs::path), command_arg("method", &ApiArgs::method),
                    command_arg("body", &ApiArgs::body))

struct PttArgs {
  bool pressed = false;
};
NUBREL_COMMAND_ARGS(PttArgs, command_arg("pressed", &PttArgs::pressed))

struct MuteArgs {
  bool microphone = false;
  bool deafen = false;
};
NUBREL_COMMAND_ARGS(MuteArgs, command_arg("microphone", &MuteArgs::microphone),
                    command_arg("deafen", &MuteArgs::deafen))

struct OverlayArgs {
  std::string mode;
  bool locked = false;
  std::optional<settings::OverlayOptions> options;
};
NUBREL_COMMAND_ARGS(OverlayArgs, command_arg("mode", &OverlayArgs::mode), command_arg("locked", &OverlayArgs::locked),
                    command_arg("options", &OverlayArgs::options))

struct OverlayPositionArgs {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
NUBREL_COMMAND_ARGS(OverlayPositionArgs, command_arg("x", &OverlayPositionArgs::x),
                    command_arg("y", &OverlayPositionArgs::y))

struct OverlayDimensionsArgs {
  double width = 0;
  double height = 0;
};
NUBREL_COMMAND_ARGS(OverlayDimensionsArgs, command_arg("width", &OverlayDimensionsArgs::width),
                    command_arg("height", &OverlayDimensionsArgs::height))

struct OverlayHeightArgs {
  double height = 0;
};
NUBREL_COMMAND_ARGS(OverlayHeightArgs, command_arg("height", &OverlayHeightArgs::height))

struct DspArgs {
  settings::Dsp value;
};
NUBREL_COMMAND_ARGS(DspArgs, command_arg("value", &DspArgs::value))

struct PreferencesArgs {
  settings::Preferences value;
};
NUBREL_COMMAND_ARGS(PreferencesArgs, command_arg("value", &PreferencesArgs::value))

struct DiagnosticsArgs {
  std::optional<bool> detailed_stats;
};
NUBREL_COMMAND_ARGS(DiagnosticsArgs, command_arg("detailedStats", &DiagnosticsArgs::detailed_stats))

struct AudioDevicesArgs {
  std::optional<std::string> input;
  std::optional<std::string> output;
};
NUBREL_COMMAND_ARGS(AudioDevicesArgs, command_arg("input", &AudioDevicesArgs::input),
                    command_arg("output", &AudioDevicesArgs::output))

struct EnabledArgs {
  bool enabled = false;
};
NUBREL_COMMAND_ARGS(EnabledArgs, command_arg("enabled", &EnabledArgs::enabled))

struct UserNameArgs {
  std::string name;
};
NUBREL_COMMAND_ARGS(UserNameArgs, command_arg("name", &UserNameArgs::name))

struct ParticipantVolumeArgs {
  std::string participant_id;
  float gain = 0;
};
NUBREL_COMMAND_ARGS(ParticipantVolumeArgs, command_arg("participantId", &ParticipantVolumeArgs::participant_id),
                    command_arg("gain", &ParticipantVolumeArgs::gain))

struct InvitationArgs {
  std::string link;
};
NUBREL_COMMAND_ARGS(InvitationArgs, command_arg("link", &InvitationArgs::link))

struct MediaIdArgs {
  Uuid media_id{};
};
NUBREL_COMMAND_ARGS(MediaIdArgs, command_arg("mediaId", &MediaIdArgs::media_id))

struct SeekArgs {
  std::int64_t position_ms = 0;
};
NUBREL_COMMAND_ARGS(SeekArgs, command_arg("positionMs", &SeekArgs::position_ms))

struct IdArgs {
  Uuid id{};
};
NUBREL_COMMAND_ARGS(IdArgs, command_arg("id", &IdArgs::id))

struct PlaylistArgs {
  std::optional<Uuid> id;
  std::string name;
  std::vector<Uuid> items;
  std::optional<bool> repeat;
};
NUBREL_COMMAND_ARGS(PlaylistArgs, command_arg("id", &PlaylistArgs::id), command_arg("name", &PlaylistArgs::name),
                    command_arg("items", &PlaylistArgs::items), command_arg("repeat", &PlaylistArgs::repeat))

struct MediaGainArgs {
  Uuid id{};
  float gain_db = 0;
};
NUBREL_COMMAND_ARGS(MediaGainArgs, command_arg("id", &MediaGainArgs::id), command_arg("gainDb", &MediaGainArgs::gain_db))

struct FilePathArgs {
  std::string path;
};
NUBREL_COMMAND_ARGS(FilePathArgs, command_arg("path", &FilePathArgs::path))

struct ShareMediaArgs {
  Uuid media_id{};
  Uuid recipient_user_id{};
};
NUBREL_COMMAND_ARGS(ShareMediaArgs, command_arg("mediaId", &ShareMediaArgs::media_id),
                    command_arg("recipientUserId", &ShareMediaArgs::recipient_user_id))

struct TransferIdArgs {
  Uuid transfer_id{};
};
NUBREL_COMMAND_ARGS(TransferIdArgs, command_arg("transferId", &TransferIdArgs::transfer_id))

struct YoutubeMetadataArgs {
  std::string url;
  std::string analysis_id;
};
NUBREL_COMMAND_ARGS(YoutubeMetadataArgs, command_arg("url", &YoutubeMetadataArgs::url),
                    command_arg("analysisId", &YoutubeMetadataArgs::analysis_id))

struct UrlArgs {
  std::string url;
};
NUBREL_COMMAND_ARGS(UrlArgs, command_arg("url", &UrlArgs::url))

struct VolumeArgs {
  float volume = 0;
};
NUBREL_COMMAND_ARGS(VolumeArgs, command_arg("volume", &VolumeArgs::volume))

#undef NUBREL_COMMAND_ARGS

template <class... Records>
struct CommandArgsList {};

// Every record above, for code that treats each command alike (tests, fuzzing).
using AllCommandArgs =
    CommandArgsList<NoArgs, ApiArgs, PttArgs, MuteArgs, OverlayArgs, OverlayPositionArgs, OverlayDimensionsArgs,
                    OverlayHeightArgs, DspArgs, PreferencesArgs, DiagnosticsArgs, AudioDevicesArgs, EnabledArgs,
                    UserNameArgs, ParticipantVolumeArgs, InvitationArgs, MediaIdArgs, SeekArgs, IdArgs, PlaylistArgs,
                    MediaGainArgs, FilePathArgs, ShareMediaArgs, TransferIdArgs, YoutubeMetadataArgs, UrlArgs,
                    VolumeArgs>;

}  // namespace nubrel::app
