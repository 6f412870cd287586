// The external programs the radio runs (ffmpeg, ffprobe, yt-dlp), where each is looked for,
// and the ffprobe duration probe of an imported file. A tool's file is its bare name here.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "radio/radio_app.h"

namespace nubrel::radio {

inline constexpr char kToolsFolder[] = "tools";
inline constexpr auto kProbeTimeLimit = std::chrono::seconds(10);

// The managed copy's path in the application's tools folder, which is made here; whether the
// file exists is not tested. Fails with errc::radio_storage_unavailable.
Result<std::filesystem::path> managed_tool_path(const RadioApp& app, std::string_view tool);

// First hit: the managed copy; the program folder's "tools" subfolder, then the program folder
// itself; an absolute path from the search path; else the bare name, whose start then fails.
// Each call looks at the disk afresh.
std::filesystem::path resolve_tool_path(const RadioApp& app, std::string_view tool);

// The known duration unchanged, else what ffprobe measures. Blocks for up to a little over
// 10 s; a program that runs longer is killed. Every failure is simply no duration.
std::optional<std::int64_t> probe_duration_ms(std::optional<std::int64_t> known,
                                              const RadioApp& app,
                                              const std::filesystem::path& media_file);

// FFmpeg starts and "-version" exits with code 0 within the limit; a run past it is killed and
// reaped. Its output is not looked at. Suspends the calling task, not its thread.
boost::asio::awaitable<bool> ffmpeg_runs(const RadioApp& app, std::chrono::steady_clock::duration limit);
// The same for the FFmpeg at that path.
boost::asio::awaitable<bool> ffmpeg_runs(std::filesystem::path ffmpeg,
                                         std::chrono::steady_clock::duration limit);

}  // namespace nubrel::radio
