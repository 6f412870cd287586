// The names the page and the native side share: window labels and the events the page listens to.
#pragma once

#include <string_view>

namespace nubrel {

inline constexpr char kMainWindow[] = "main";
inline constexpr char kOverlayWindow[] = "overlay";

namespace page_event {

inline constexpr std::string_view active_network = "active-network";
inline constexpr std::string_view binding_captured = "binding-captured";
inline constexpr std::string_view control_state = "control-state";
// Whether each binding acts while another program has the focus; the desktop's trigger in force.
inline constexpr std::string_view global_shortcuts_updated = "global-shortcuts-updated";
inline constexpr std::string_view input_disconnected = "input-disconnected";
// Whether this client is older than the service accepts, on every reconcile that read it.
inline constexpr std::string_view minimum_version = "minimum-version";
inline constexpr std::string_view networks_updated = "networks-updated";
inline constexpr std::string_view organization_access_denied = "organization-access-denied";
inline constexpr std::string_view overlay_mode = "overlay-mode";
inline constexpr std::string_view preferences_updated = "preferences-updated";
inline constexpr std::string_view ptt_state = "ptt-state";
inline constexpr std::string_view radio_transfer_progress = "radio-transfer-progress";
inline constexpr std::string_view update_available = "update-available";
inline constexpr std::string_view update_progress = "update-progress";
inline constexpr std::string_view voice_error = "voice-error";
inline constexpr std::string_view voice_state = "voice-state";
inline constexpr std::string_view youtube_analysis_progress = "youtube-analysis-progress";
// The shell's own, to the window that moved or was resized.
inline constexpr std::string_view window_moved = "window-moved";
inline constexpr std::string_view window_resized = "window-resized";

}  // namespace page_event

}  // namespace nubrel
