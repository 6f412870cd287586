// Every error code our own code chooses, named once and documented once, grouped by the
// subsystem that chooses it. The text travels unchanged to the page, which holds what is shown.
//
// Use: `return error(errc::audio_device_unavailable);`, compare with
// `code == errc::session_expired`. A code the service sends reaches the page only when it is one
// of `service_codes`; any other text in its place is no code of ours. Add a new code to its
// group, in alphabetical order, with its one line.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace nubrel::errc {

using Code = std::string_view;

// Application core: dispatcher, windows, tray, single instance.
inline constexpr Code command_unavailable = "command_unavailable";  // the command has no body in this build
inline constexpr Code instance_handover_failed = "instance_handover_failed";  // a second start could not reach the first
inline constexpr Code instance_lock_unavailable = "instance_lock_unavailable";  // the lock file cannot be taken
inline constexpr Code internal_error = "internal_error";  // a command body failed outside its own error codes
inline constexpr Code monitor_unavailable = "monitor_unavailable";  // the monitors cannot be listed
inline constexpr Code overlay_unavailable = "overlay_unavailable";  // the overlay window cannot be made or changed
inline constexpr Code tray_unavailable = "tray_unavailable";  // the tray icon or its menu cannot be created
inline constexpr Code unknown_command = "unknown_command";  // a body is registered for a name outside the table
inline constexpr Code wrong_command_args = "wrong_command_args";  // a body reads another arguments record than the table says
inline constexpr Code wrong_command_mode = "wrong_command_mode";  // a body runs the other way than the table says

// Desktop shell: web view, bridge, opener.
inline constexpr Code browser_unavailable = "browser_unavailable";  // the system browser cannot be opened
inline constexpr Code command_dropped = "command_dropped";  // a page call was released without an answer
inline constexpr Code invalid_event_name = "invalid_event_name";  // an event name outside [A-Za-z0-9-/:_]
inline constexpr Code invalid_event_payload = "invalid_event_payload";  // an event payload that is not JSON text
inline constexpr Code invalid_message = "invalid_message";  // a bridge message that is not a command call
inline constexpr Code invalid_resize_direction = "invalid_resize_direction";  // a window resize edge we do not know
inline constexpr Code url_not_allowed = "url_not_allowed";  // the opener refuses the address's scheme
inline constexpr Code window_exists = "window_exists";  // a window with that label exists already
inline constexpr Code window_not_found = "window_not_found";  // no window has that label
inline constexpr Code window_not_realized = "window_not_realized";  // the window is not on screen yet

// Shared helpers: files, JSON, waits.
inline constexpr Code cancelled = "cancelled";  // the wait was cancelled before it ended
inline constexpr Code config_unavailable = "config_unavailable";  // the application folder or a file in it cannot be used
inline constexpr Code invalid_json = "invalid_json";  // the text is not one JSON value
inline constexpr Code timeout = "timeout";  // nothing arrived within the limit

// Settings and preferences.
inline constexpr Code invalid_preferences = "invalid_preferences";  // a value outside its field's range
inline constexpr Code invalid_user_name = "invalid_user_name";  // an empty or too long display name

// Service client and account.
inline constexpr Code api_unavailable = "api_unavailable";  // no answer from the service (address, connection, time)
inline constexpr Code auth_cancelled = "auth_cancelled";  // the member, or a newer sign-in, ended it
inline constexpr Code auth_failed = "auth_failed";  // the service refused the sign-in
inline constexpr Code auth_timeout = "auth_timeout";  // the sign-in was not completed in time
inline constexpr Code auth_unavailable = "auth_unavailable";  // the service offers no sign-in now
inline constexpr Code client_access_required = "client_access_required";  // the service refuses this account the client
inline constexpr Code connection_failed = "connection_failed";  // the events socket cannot connect
inline constexpr Code invalid_invitation = "invalid_invitation";  // the open-space link or its answer is not valid
inline constexpr Code invalid_request = "invalid_request";  // a service path or method we refuse to send
inline constexpr Code invalid_response = "invalid_response";  // the service's answer is not what was asked for
inline constexpr Code invalid_session = "invalid_session";  // the stored session text is not a session
inline constexpr Code no_entry = "no_entry";  // the credential store holds nothing under the name
inline constexpr Code permission_denied = "permission_denied";  // the service refuses the organisation to this member
inline constexpr Code rate_limited = "rate_limited";  // the service asks us to slow down
inline constexpr Code request_failed = "request_failed";  // the service answered with a failure it did not name
inline constexpr Code secure_storage_unavailable = "secure_storage_unavailable";  // the credential store cannot be used
inline constexpr Code session_expired = "session_expired";  // the session can no longer be refreshed
inline constexpr Code session_required = "session_required";  // signed out
inline constexpr Code subscription_required = "subscription_required";  // the organisation's subscription has lapsed

// Updates.
inline constexpr Code download_failed = "download_failed";  // the update package could not be fetched
inline constexpr Code install_failed = "install_failed";  // the update could not replace the program
inline constexpr Code installer_unavailable = "installer_unavailable";  // no system installer can be started for the update package
inline constexpr Code invalid_package = "invalid_package";  // the update package is not one we can install
inline constexpr Code invalid_public_key = "invalid_public_key";  // the built-in update key cannot be read
inline constexpr Code invalid_signature = "invalid_signature";  // the package's signature does not verify
inline constexpr Code update_deferred = "update_deferred";  // push-to-talk is latched; install later
inline constexpr Code update_unavailable = "update_unavailable";  // no update could be checked or is offered
inline constexpr Code update_via_flatpak = "update_via_flatpak";  // a Flatpak install updates itself
inline constexpr Code updater_not_configured = "updater_not_configured";  // no update endpoint or key is built in

// Audio engine and sound devices.
inline constexpr Code audio_device_disconnected = "audio_device_disconnected";  // no device of that name is plugged in
inline constexpr Code audio_device_lost = "audio_device_lost";  // a running stream's device went away
inline constexpr Code audio_device_unavailable = "audio_device_unavailable";  // the chosen devices cannot run
inline constexpr Code audio_enumeration_failed = "audio_enumeration_failed";  // the sound layer cannot list devices
inline constexpr Code audio_format_unsupported = "audio_format_unsupported";  // a sample format the layer cannot open
inline constexpr Code microphone_format_unavailable = "microphone_format_unavailable";  // the input offers no format we take
inline constexpr Code no_audio_device = "no_audio_device";  // no default device on that side
inline constexpr Code noise_suppressor_unavailable = "noise_suppressor_unavailable";  // the suppressor library cannot load
inline constexpr Code output_format_unavailable = "output_format_unavailable";  // the output offers no format we take
inline constexpr Code sound_system_unavailable = "sound_system_unavailable";  // the sound layer cannot start

// Input engine.
inline constexpr Code controller_input_unavailable = "controller_input_unavailable";  // the joystick layer did not start
inline constexpr Code global_shortcuts_unavailable = "global_shortcuts_unavailable";  // no desktop portal offers global shortcuts, or it refused the session
inline constexpr Code input_window_unavailable = "input_window_unavailable";  // no X display (no X11 or XWayland session)
inline constexpr Code raw_input_unavailable = "raw_input_unavailable";  // no XInput 2.2, or raw events refused

// Push-to-talk.
inline constexpr Code microphone_muted = "microphone_muted";  // a press while the member muted the microphone
inline constexpr Code microphone_unavailable = "microphone_unavailable";  // a press while the input stream does not run
inline constexpr Code network_required = "network_required";  // the on-screen button without an active network
inline constexpr Code tx_denied = "tx_denied";  // a press on a network whose room published no microphone: no transmit right

// LiveKit rooms.
inline constexpr Code audio_capture_failed = "audio_capture_failed";  // a frame was not taken by the audio source
inline constexpr Code audio_frame_invalid = "audio_frame_invalid";  // a frame of the wrong size or rate
inline constexpr Code audio_source_failed = "audio_source_failed";  // the native audio source cannot be made
inline constexpr Code audio_stream_ended = "audio_stream_ended";  // a remote track's stream is over
inline constexpr Code audio_stream_failed = "audio_stream_failed";  // an audio stream cannot be opened
inline constexpr Code audio_track_failed = "audio_track_failed";  // the local track cannot be made
inline constexpr Code livekit_request_failed = "livekit_request_failed";  // the room library refused a request
inline constexpr Code livekit_unavailable = "livekit_unavailable";  // the room library cannot be loaded
inline constexpr Code room_connect_failed = "room_connect_failed";  // the room cannot be joined
inline constexpr Code room_disconnect_failed = "room_disconnect_failed";  // the room could not be left cleanly
inline constexpr Code room_events_ended = "room_events_ended";  // the room sends no more events
inline constexpr Code room_not_connected = "room_not_connected";  // the room is not joined
inline constexpr Code room_publish_failed = "room_publish_failed";  // the track cannot be published
inline constexpr Code room_stats_failed = "room_stats_failed";  // the room's statistics cannot be read
inline constexpr Code room_url_refused = "room_url_refused";  // a room address we do not connect to
inline constexpr Code track_mute_failed = "track_mute_failed";  // the track's mute state did not change

// Voice room session.
inline constexpr Code voice_connection_failed = "voice_connection_failed";  // a network's room could not be joined or published to

// Radio library and playback control.
inline constexpr Code ffmpeg_unavailable = "ffmpeg_unavailable";  // FFmpeg cannot be started, fails "-version" or outruns its limit
inline constexpr Code invalid_name = "invalid_name";  // a playlist name that is blank or longer than 120 characters
inline constexpr Code invalid_radio_state = "invalid_radio_state";  // a seek to a negative position or of a stopped radio
inline constexpr Code organization_required = "organization_required";  // no organisation is selected
inline constexpr Code radio_decode_failed = "radio_decode_failed";  // FFmpeg ended with a failure while decoding
inline constexpr Code radio_file_dialog_failed = "radio_file_dialog_failed";  // the file chooser's task ended without an answer
inline constexpr Code radio_file_too_large = "radio_file_too_large";  // a file to import that is empty or above 512 MiB
inline constexpr Code radio_file_unavailable = "radio_file_unavailable";  // missing, no regular file, unreadable or outside the media folder
inline constexpr Code radio_import_failed = "radio_import_failed";  // the imported file could not be placed in the media folder
inline constexpr Code radio_library_invalid = "radio_library_invalid";  // a library file or library too large, or no library document
inline constexpr Code radio_library_unavailable = "radio_library_unavailable";  // a library file cannot be read or written, or its lock broke
inline constexpr Code radio_livekit_failed = "radio_livekit_failed";  // the radio room could not be joined, published to or fed
inline constexpr Code radio_media_not_found = "radio_media_not_found";  // no library media with that id or digest
inline constexpr Code radio_not_paused = "radio_not_paused";  // a resume while the radio is not paused
inline constexpr Code radio_not_playing = "radio_not_playing";  // a pause while the radio is not playing
inline constexpr Code radio_playlist_not_found = "radio_playlist_not_found";  // no playlist with that id
inline constexpr Code radio_storage_unavailable = "radio_storage_unavailable";  // the radio's folders cannot be named or made
inline constexpr Code radio_unsupported_format = "radio_unsupported_format";  // an extension the radio does not play

// Radio media pipeline: transfers between members.
inline constexpr Code radio_media_missing = "radio_media_missing";  // no library media has the id, or its file cannot be opened
inline constexpr Code radio_transfer_hash_mismatch = "radio_transfer_hash_mismatch";  // the received file is not the announced one
inline constexpr Code radio_transfer_unavailable = "radio_transfer_unavailable";  // a transfer's file cannot be read, written or renamed, or ends early

// Radio media pipeline: yt-dlp and YouTube.
inline constexpr Code invalid_youtube_url = "invalid_youtube_url";  // no YouTube link, or one with userinfo, an odd port or odd characters
inline constexpr Code youtube_authentication_required = "youtube_authentication_required";  // yt-dlp says the video needs a signed-in viewer
inline constexpr Code youtube_download_failed = "youtube_download_failed";  // yt-dlp failed, reported no file or a file outside the downloads
inline constexpr Code youtube_media_unavailable = "youtube_media_unavailable";  // yt-dlp says the video is private, removed or blocked here
inline constexpr Code youtube_metadata_failed = "youtube_metadata_failed";  // yt-dlp's listing failed, was unreadable or listed nothing
inline constexpr Code youtube_playlist_too_large = "youtube_playlist_too_large";  // a playlist of more than 250 videos
inline constexpr Code yt_dlp_download_stalled = "yt_dlp_download_stalled";  // the yt-dlp program's download brought nothing for 12 s
inline constexpr Code yt_dlp_integrity_failed = "yt_dlp_integrity_failed";  // the downloaded release is too small or not the pinned one
inline constexpr Code yt_dlp_unavailable = "yt_dlp_unavailable";  // yt-dlp cannot be fetched, installed, started or waited for

// Sent by the service and shown by the page; our own code never chooses them.
inline constexpr Code assignment_locked = "assignment_locked";  // a higher authority locked the assignment
inline constexpr Code invalid_field = "invalid_field";  // a request member the service refuses
inline constexpr Code invalid_state = "invalid_state";  // the service's object is not in a state that allows the request
inline constexpr Code maintenance_in_progress = "maintenance_in_progress";  // the service is in maintenance
inline constexpr Code network_not_found = "network_not_found";  // the service knows no such network
inline constexpr Code not_found = "not_found";  // the service knows no such object
inline constexpr Code open_nubrel_expired = "open_nubrel_expired";  // the open space reached its deadline
inline constexpr Code open_nubrel_space_invalid = "open_nubrel_space_invalid";  // the open space is gone or of another organisation
inline constexpr Code operation_not_active = "operation_not_active";  // the operation is not running
inline constexpr Code operation_not_joinable = "operation_not_joinable";  // the operation takes no participants now
inline constexpr Code organization_access_denied = "organization_access_denied";  // no organisation is open to this account
inline constexpr Code organization_not_found = "organization_not_found";  // the service knows no such organisation
inline constexpr Code payload_too_large = "payload_too_large";  // the request body is above the service's limit
inline constexpr Code radio_not_configured = "radio_not_configured";  // the organisation has no radio station
inline constexpr Code radio_not_found = "radio_not_found";  // the service knows no radio of that organisation
inline constexpr Code radio_not_source = "radio_not_source";  // the member is not the radio's current source
inline constexpr Code radio_revision_conflict = "radio_revision_conflict";  // the radio changed since the revision sent
inline constexpr Code radio_storage_limit_reached = "radio_storage_limit_reached";  // the radio's storage is full
inline constexpr Code radio_transfer_quota = "radio_transfer_quota";  // the member's transfer quota is used up for now
inline constexpr Code reauthenticate_required = "reauthenticate_required";  // the action needs a fresh sign-in
inline constexpr Code recipient_not_found = "recipient_not_found";  // the transfer's recipient is unknown
inline constexpr Code request_timed_out = "request_timed_out";  // the service gave up on the request
inline constexpr Code revision_conflict = "revision_conflict";  // the object changed since it was read
inline constexpr Code server_busy = "server_busy";  // the service is overloaded
inline constexpr Code transfer_chunk_too_large = "transfer_chunk_too_large";  // a transfer chunk above the service's limit
inline constexpr Code transfer_not_found = "transfer_not_found";  // the service knows no such transfer
inline constexpr Code transfer_not_ready = "transfer_not_ready";  // the transfer's file is not complete yet
inline constexpr Code transfer_not_uploading = "transfer_not_uploading";  // the transfer takes no more chunks
inline constexpr Code transfer_offset_mismatch = "transfer_offset_mismatch";  // a chunk that does not follow the received bytes
inline constexpr Code transfer_too_large = "transfer_too_large";  // a transfer above the service's limit
inline constexpr Code user_not_found = "user_not_found";  // the service knows no such member
inline constexpr Code voice_unavailable = "voice_unavailable";  // the service cannot hand out room credentials now

// Every code that passes from a service answer to the page. Session codes are not among them:
// only the client's own refresh ends a session.
inline constexpr std::array service_codes = {
    assignment_locked, client_access_required, invalid_field, invalid_invitation, invalid_json, invalid_request,
    invalid_state, maintenance_in_progress, network_not_found, not_found, open_nubrel_expired,
    open_nubrel_space_invalid, operation_not_active, operation_not_joinable, organization_access_denied,
    organization_not_found, payload_too_large, permission_denied, radio_not_configured, radio_not_found,
    radio_not_paused, radio_not_playing, radio_not_source, radio_revision_conflict, radio_storage_limit_reached,
    radio_transfer_quota, rate_limited, reauthenticate_required, recipient_not_found, request_timed_out,
    revision_conflict, server_busy, subscription_required, transfer_chunk_too_large, transfer_not_found,
    transfer_not_ready, transfer_not_uploading, transfer_offset_mismatch, transfer_too_large, unknown_command,
    user_not_found, voice_unavailable};

constexpr bool is_service_code(std::string_view text) {
  return std::find(service_codes.begin(), service_codes.end(), text) != service_codes.end();
}

}  // namespace nubrel::errc
