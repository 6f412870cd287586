// The external programs the radio runs (ffmpeg, ffprobe, yt-dlp), where each is looked for,
// and the ffprobe look at an imported file. A tool is named by its bare name here.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "radio/radio_app.h"

namespace nubrel::radio {

inline constexpr char kToolsFolder[] = "tools";
inline constexpr auto kProbeTimeLimit = std::chrono::seconds(10);

// The file a tool's program is on this system: the bare name, with ".exe" on Windows.
std::string tool_file_name(std::string_view tool);

// The managed copy's path in the application's tools folder, which is made here; whether the
// file exists is not tested. Fails with errc::radio_storage_unavailable.
Result<std::filesystem::path> managed_tool_path(const RadioApp& app, std::string_view tool);

// First hit: the managed copy; the program folder's "tools" subfolder, then the program folder
// itself; an absolute path from the search path; else the bare name, whose start then fails.
// Each call looks at the disk afresh.
std::filesystem::path resolve_tool_path(const RadioApp& app, std::string_view tool);

// The input options of every ffmpeg and ffprobe run on a media file: the file itself is read
// and nothing else, and only by a demuxer of the formats the import accepts. Playlist, concat
// and segment formats would open other files that the media names.
std::vector<std::string> media_input_options();

// What ffprobe makes of a media file.
struct MediaProbe {
  enum class Verdict {
    audio,    // an audio stream in one of the accepted formats
    refused,  // ffprobe ran to its end and found none
    unknown,  // ffprobe could not be started, or was killed at the time limit
  };
  Verdict verdict = Verdict::unknown;
  std::optional<std::int64_t> duration_ms;  // only with `audio`, and only when measurable
};

// Blocks for up to a little over 10 s; a program that runs longer is killed.
MediaProbe probe_media(const RadioApp& app, const std::filesystem::path& media_file);

// FFmpeg starts and "-version" exits with code 0 within the limit; a run past it is killed and
// reaped. Its output is not looked at. Suspends the calling task, not its thread.
boost::asio::awaitable<bool> ffmpeg_runs(const RadioApp& app, std::chrono::steady_clock::duration limit);
// The same for the FFmpeg at that path.
boost::asio::awaitable<bool> ffmpeg_runs(std::filesystem::path ffmpeg,
                                         std::chrono::steady_clock::duration limit);

}  // namespace nubrel::radio
