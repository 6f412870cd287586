// The radio's error codes. Each travels unchanged to the page.
#pragma once

namespace nubrel::radio {

// The application folder cannot be named, or a radio folder cannot be made or resolved.
inline constexpr char kStorageUnavailable[] = "radio_storage_unavailable";
// A library file cannot be read or written, or the library lock is broken.
inline constexpr char kLibraryUnavailable[] = "radio_library_unavailable";
// A library file, or a library about to be saved, is too large or no library document.
inline constexpr char kLibraryInvalid[] = "radio_library_invalid";
// No media with the id, or a playlist item that names no media of the library.
inline constexpr char kMediaNotFound[] = "radio_media_not_found";
// No playlist with the id.
inline constexpr char kPlaylistNotFound[] = "radio_playlist_not_found";
// A playlist name that is blank or longer than 120 characters.
inline constexpr char kInvalidName[] = "invalid_name";
// A media gain that is not finite or lies beyond 12 dB either way.
inline constexpr char kInvalidPreferences[] = "invalid_preferences";
// A file that is missing, no regular file, unreadable, or outside the media folder.
inline constexpr char kFileUnavailable[] = "radio_file_unavailable";
// A file to import that is empty or larger than 512 MiB.
inline constexpr char kFileTooLarge[] = "radio_file_too_large";
// A file to import whose extension is none of the audio kinds the radio plays.
inline constexpr char kUnsupportedFormat[] = "radio_unsupported_format";
// The imported file could not be placed in the media folder.
inline constexpr char kImportFailed[] = "radio_import_failed";

// FFmpeg cannot be started, or "-version" failed or did not end within its limit.
inline constexpr char kFfmpegUnavailable[] = "ffmpeg_unavailable";
// The radio room could not be joined, published to, or fed.
inline constexpr char kLivekitFailed[] = "radio_livekit_failed";
// FFmpeg ended with a failure while decoding the media.
inline constexpr char kDecodeFailed[] = "radio_decode_failed";
// No organisation is selected in the preferences.
inline constexpr char kOrganizationRequired[] = "organization_required";
// A seek to a negative position, or while the station is stopped.
inline constexpr char kInvalidRadioState[] = "invalid_radio_state";
// A pause while the station is not playing.
inline constexpr char kNotPlaying[] = "radio_not_playing";
// A resume while the station is not paused.
inline constexpr char kNotPaused[] = "radio_not_paused";
// The service's answer is not what was asked for, or names a room we do not connect to.
inline constexpr char kInvalidResponse[] = "invalid_response";
// The file chooser's task ended without an answer.
inline constexpr char kFileDialogFailed[] = "radio_file_dialog_failed";

}  // namespace nubrel::radio
