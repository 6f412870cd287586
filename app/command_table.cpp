#include "app/command_table.h"

#include <array>

namespace nubrel::app {

namespace {

using enum ArgType;
constexpr CommandMode sync = CommandMode::sync;
constexpr CommandMode task = CommandMode::task;

constexpr ArgEntry kApi[] = {{"path", text}, {"method", text}, {"body", any_json, true}};
constexpr ArgEntry kPressed[] = {{"pressed", boolean}};
constexpr ArgEntry kMute[] = {{"microphone", boolean}, {"deafen", boolean}};
constexpr ArgEntry kOverlay[] = {
    {"mode", text}, {"locked", boolean}, {"options", record, true, "OverlayOptions"}};
constexpr ArgEntry kMediaId[] = {{"mediaId", uuid}};
constexpr ArgEntry kPositionMs[] = {{"positionMs", i64}};
constexpr ArgEntry kDspValue[] = {{"value", record, false, "Dsp"}};
constexpr ArgEntry kDetailedStats[] = {{"detailedStats", boolean, true}};
constexpr ArgEntry kName[] = {{"name", text}};
constexpr ArgEntry kDevices[] = {{"input", text, true}, {"output", text, true}};
constexpr ArgEntry kEnabled[] = {{"enabled", boolean}};
constexpr ArgEntry kPreferencesValue[] = {{"value", record, false, "Preferences"}};
constexpr ArgEntry kPosition[] = {{"x", i32}, {"y", i32}};
constexpr ArgEntry kLink[] = {{"link", text}};
constexpr ArgEntry kPath[] = {{"path", text}};
constexpr ArgEntry kShare[] = {{"mediaId", uuid}, {"recipientUserId", uuid}};
constexpr ArgEntry kDimensions[] = {{"width", f64}, {"height", f64}};
constexpr ArgEntry kId[] = {{"id", uuid}};
constexpr ArgEntry kPlaylist[] = {
    {"id", uuid, true}, {"name", text}, {"items", uuid_array}, {"repeat", boolean, true}};
constexpr ArgEntry kMediaGain[] = {{"id", uuid}, {"gainDb", f32}};
constexpr ArgEntry kParticipantVolume[] = {{"participantId", text}, {"gain", f32}};
constexpr ArgEntry kHeight[] = {{"height", f64}};
constexpr ArgEntry kYoutubeMetadata[] = {{"url", text}, {"analysisId", text}};
constexpr ArgEntry kUrl[] = {{"url", text}};
constexpr ArgEntry kVolume[] = {{"volume", f32}};
constexpr ArgEntry kTransferId[] = {{"transferId", uuid}};

constexpr std::array<CommandEntry, 49> kCommands = {{
    {"api", task, kApi},
    {"ptt", sync, kPressed},
    {"mute", sync, kMute},
    {"login", task, {}},
    {"logout", task, {}},
    {"overlay", sync, kOverlay},
    {"radio_play", task, kMediaId},
    {"radio_seek", task, kPositionMs},
    {"radio_stop", task, {}},
    {"preferences", sync, {}},
    {"preview_dsp", sync, kDspValue},
    {"synchronize", task, {}},
    {"diagnostics", task, kDetailedStats},
    {"radio_pause", task, {}},
    {"check_update", task, {}},
    {"radio_resume", task, {}},
    {"capture_meter", sync, {}},
    {"audio_devices", task, {}},
    {"input_devices", sync, {}},
    {"set_user_name", sync, kName},
    {"radio_library", sync, {}},
    {"install_update", task, {}},
    {"radio_takeover", task, {}},
    {"configure_audio", task, kDevices},
    {"capture_binding", sync, kEnabled},
    {"microphone_test", sync, kEnabled},
    {"save_preferences", task, kPreferencesValue},
    {"overlay_snapshot", sync, {}},
    {"overlay_position", sync, kPosition},
    {"radio_regisseurs", task, {}},
    {"open_nubrel_enter", task, kLink},
    {"open_nubrel_space", task, {}},
    {"radio_choose_file", task, {}},
    {"radio_import_file", task, kPath},
    {"radio_return_auto", task, {}},
    {"radio_share_media", task, kShare},
    {"connection_quality", sync, {}},
    {"overlay_dimensions", sync, kDimensions},
    {"radio_remove_media", task, kId},
    {"radio_save_playlist", task, kPlaylist},
    {"radio_set_media_gain", task, kMediaGain},
    {"radio_delete_playlist", task, kId},
    {"set_participant_volume", sync, kParticipantVolume},
    {"overlay_content_height", sync, kHeight},
    {"radio_youtube_metadata", task, kYoutubeMetadata},
    {"radio_youtube_download", task, kUrl},
    {"radio_broadcast_volume", sync, kVolume},
    {"radio_receive_transfer", task, kTransferId},
    {"radio_incoming_transfers", task, {}},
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
