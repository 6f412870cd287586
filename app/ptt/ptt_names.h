// The error codes push-to-talk chooses and the events it alone sends, beside the shared ones in
// base/error_codes.h and base/page_names.h.
#pragma once

#include <string_view>

namespace nubrel::app::ptt {

namespace errc {
inline constexpr std::string_view network_required = "network_required";  // the on-screen button without an active network
inline constexpr std::string_view tx_denied = "tx_denied";  // the engine does not allow transmission on that network
}  // namespace errc

namespace page_event {
inline constexpr std::string_view active_network = "active-network";
inline constexpr std::string_view binding_captured = "binding-captured";
inline constexpr std::string_view input_disconnected = "input-disconnected";
inline constexpr std::string_view voice_error = "voice-error";
}  // namespace page_event

}  // namespace nubrel::app::ptt
