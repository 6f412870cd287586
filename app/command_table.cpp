#include "app/command_table.h"

#include <array>

#include "app/command_records.h"

namespace nubrel::app {

namespace {

constexpr CommandMode sync = CommandMode::sync;
constexpr CommandMode task = CommandMode::task;

constexpr std::array<CommandEntry, 51> kCommands = {{
    {"api", task, args_shape<ApiArgs>()},
    {"ptt", sync, args_shape<PttArgs>()},
    {"mute", sync, args_shape<MuteArgs>()},
    {"login", task, args_shape<NoArgs>()},
    {"logout", task, args_shape<NoArgs>()},
    {"overlay", sync, args_shape<OverlayArgs>()},
    {"radio_play", task, args_shape<MediaIdArgs>()},
    {"radio_seek", task, args_shape<SeekArgs>()},
    {"radio_stop", task, args_shape<NoArgs>()},
    {"preferences", sync, args_shape<NoArgs>()},
    {"preview_dsp", sync, args_shape<DspArgs>()},
    {"synchronize", task, args_shape<NoArgs>()},
    {"diagnostics", task, args_shape<DiagnosticsArgs>()},
    {"radio_pause", task, args_shape<NoArgs>()},
    {"check_update", task, args_shape<NoArgs>()},
    {"radio_resume", task, args_shape<NoArgs>()},
    {"cancel_login", sync, args_shape<NoArgs>()},
    {"capture_meter", sync, args_shape<NoArgs>()},
    {"audio_devices", task, args_shape<NoArgs>()},
    {"input_devices", sync, args_shape<NoArgs>()},
    {"set_user_name", sync, args_shape<UserNameArgs>()},
    {"radio_library", sync, args_shape<NoArgs>()},
    {"install_update", task, args_shape<NoArgs>()},
    {"radio_takeover", task, args_shape<NoArgs>()},
    {"configure_audio", task, args_shape<AudioDevicesArgs>()},
    {"capture_binding", sync, args_shape<EnabledArgs>()},
    {"microphone_test", sync, args_shape<EnabledArgs>()},
    {"save_preferences", task, args_shape<PreferencesArgs>()},
    {"global_shortcuts", sync, args_shape<NoArgs>()},
    {"overlay_snapshot", sync, args_shape<NoArgs>()},
    {"overlay_position", sync, args_shape<OverlayPositionArgs>()},
    {"radio_regisseurs", task, args_shape<NoArgs>()},
    {"open_nubrel_enter", task, args_shape<InvitationArgs>()},
    {"open_nubrel_space", task, args_shape<NoArgs>()},
    {"radio_choose_file", task, args_shape<NoArgs>()},
    {"radio_import_file", task, args_shape<FilePathArgs>()},
    {"radio_return_auto", task, args_shape<NoArgs>()},
    {"radio_share_media", task, args_shape<ShareMediaArgs>()},
    {"connection_quality", task, args_shape<NoArgs>()},
    {"overlay_dimensions", sync, args_shape<OverlayDimensionsArgs>()},
    {"radio_remove_media", task, args_shape<IdArgs>()},
    {"radio_save_playlist", task, args_shape<PlaylistArgs>()},
    {"radio_set_media_gain", task, args_shape<MediaGainArgs>()},
    {"radio_delete_playlist", task, args_shape<IdArgs>()},
    {"set_participant_volume", task, args_shape<ParticipantVolumeArgs>()},
    {"overlay_content_height", sync, args_shape<OverlayHeightArgs>()},
    {"radio_youtube_metadata", task, args_shape<YoutubeMetadataArgs>()},
    {"radio_youtube_download", task, args_shape<UrlArgs>()},
    {"radio_broadcast_volume", sync, args_shape<VolumeArgs>()},
    {"radio_receive_transfer", task, args_shape<TransferIdArgs>()},
    {"radio_incoming_transfers", task, args_shape<NoArgs>()},
}};

// Names by byte length, so a lookup compares only names of the right length.
struct LengthRange {
  size_t first = 0;
  size_t count = 0;
};

constexpr std::array<LengthRange, 25> ranges_by_length() {
  std::array<LengthRange, 25> ranges{};
  for (size_t i = 0; i < kCommands.size(); ++i) {
    auto& range = ranges[kCommands[i].name.size()];
    if (range.count == 0) range.first = i;
    ++range.count;
  }
  return ranges;
}

constexpr auto kRanges = ranges_by_length();

constexpr bool table_is_grouped_by_length() {
  for (size_t i = 1; i < kCommands.size(); ++i) {
    if (kCommands[i].name.size() < kCommands[i - 1].name.size()) return false;
  }
  return true;
}
static_assert(table_is_grouped_by_length());

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  if (name.size() >= kRanges.size()) return nullptr;
  const auto& range = kRanges[name.size()];
  for (size_t i = range.first; i < range.first + range.count; ++i) {
    if (kCommands[i].name == name) return &kCommands[i];
  }
  return nullptr;
}

}  // namespace nubrel::app
