#include "radio/tools.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "base/timeout.h"
#include "base/unicode_text.h"
#include "platform/process/child_process.h"
#include "platform/process/pipe_reader.h"
#include "platform/process/search_path.h"
#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

namespace fs = std::filesystem;
using platform::process::Child;
using platform::process::Stream;

constexpr auto kProbePollInterval = std::chrono::milliseconds(20);
constexpr double kMaxProbedSeconds = 9'223'372'036'854'776.0;
// The demuxers of the accepted extensions: aac, flac, m4a and mp4 (mov), mka, mkv, weba and
// webm (matroska), mp3, ogg and opus (ogg), wav.
constexpr std::array<std::string_view, 7> kAudioDemuxers = {"aac", "flac", "matroska", "mov", "mp3", "ogg", "wav"};

bool names_regular_file(const fs::path& path) {
  std::error_code failed;
  return fs::is_regular_file(path, failed);
}

std::optional<std::int64_t> milliseconds_from(std::string_view output) {
  auto scalars = decode_utf8(output);
  if (!scalars) return std::nullopt;
  std::string text = encode_utf8(trim_unicode_white_space(*scalars));
  std::string_view number = text;
  if (number.starts_with('+')) number.remove_prefix(1);
  double seconds = 0;
  auto [end, failed] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  if (number.empty() || failed != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > kMaxProbedSeconds) return std::nullopt;
  double milliseconds = std::round(seconds * 1000.0);
  // The largest allowed seconds reach 2^63 ms, one past the range.
  if (milliseconds >= 9'223'372'036'854'775'808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(milliseconds);
}

bool is_accepted_format(std::string_view format_name) {
  // ffprobe names a demuxer by all its aliases, as in "mov,mp4,m4a,3gp,3g2,mj2".
  for (std::size_t begin = 0; begin < format_name.size();) {
    auto end = std::min(format_name.find(',', begin), format_name.size());
    if (std::ranges::find(kAudioDemuxers, format_name.substr(begin, end - begin)) != kAudioDemuxers.end()) return true;
    begin = end + 1;
  }
  return false;
}

// ffprobe's "key=value" lines: the audio streams' types, then the format's name and duration.
MediaProbe probe_from(std::string_view output) {
  bool audio = false;
  bool accepted = false;
  std::optional<std::int64_t> duration;
  for (std::size_t begin = 0; begin < output.size();) {
    auto end = std::min(output.find('\n', begin), output.size());
    auto line = output.substr(begin, end - begin);
    begin = end + 1;
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto key = line.substr(0, equals);
    auto value = line.substr(equals + 1);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    if (key == "codec_type") audio = audio || value == "audio";
    if (key == "format_name") accepted = is_accepted_format(value);
    if (key == "duration") duration = milliseconds_from(value);
  }
  if (!audio || !accepted) return {MediaProbe::Verdict::refused, std::nullopt};
  return {MediaProbe::Verdict::audio, duration};
}

}  // namespace

std::string tool_file_name(std::string_view tool) {
#ifdef _WIN32
  return std::string(tool) + ".exe";
#else
  return std::string(tool);
#endif
}

Result<fs::path> managed_tool_path(const RadioApp& app, std::string_view tool) {
  auto app_folder = app.app_folder();
  if (!app_folder.ok()) return error(errc::radio_storage_unavailable);
  auto folder = *app_folder / kToolsFolder;
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed || !fs::is_directory(folder, failed)) return error(errc::radio_storage_unavailable);
  return folder / tool_file_name(tool);
}

fs::path resolve_tool_path(const RadioApp& app, std::string_view tool) {
  if (auto managed = managed_tool_path(app, tool); managed.ok() && names_regular_file(*managed)) {
    return *managed;
  }
  if (const auto& program_folder = app.program_folder()) {
    const auto file = tool_file_name(tool);
    for (const auto& candidate : {*program_folder / kToolsFolder / file, *program_folder / file}) {
      if (names_regular_file(candidate)) return candidate;
    }
  }
  if (auto found = platform::process::find_on_search_path(tool)) return *found;
  return fs::path(tool);
}

std::vector<std::string> media_input_options() {
  std::string demuxers;
  for (auto name : kAudioDemuxers) demuxers += (demuxers.empty() ? "" : ",") + std::string(name);
  return {"-protocol_whitelist", "file", "-format_whitelist", demuxers};
}

MediaProbe probe_media(const RadioApp& app, const fs::path& media_file) {
  // An absolute path never starts with "-" or a protocol name, so ffprobe takes it as a file.
  std::error_code failed;
  auto input = fs::absolute(media_file, failed);
  if (failed) return {};
  auto arguments = media_input_options();
  for (const char* argument : {"-v", "error", "-select_streams", "a", "-show_entries",
                               "stream=codec_type:format=format_name,duration", "-of",
                               "default=noprint_wrappers=1"}) {
    arguments.push_back(argument);
  }
  arguments.push_back(input.string());
  auto child = Child::start({resolve_tool_path(app, "ffprobe"), std::move(arguments), Stream::pipe, Stream::null});
  if (!child.ok()) return {};
  auto started = std::chrono::steady_clock::now();
  for (;;) {
    auto status = child->try_wait();
    if (!status.ok()) return {};
    if (*status) {
      if (!(*status)->success()) return {MediaProbe::Verdict::refused, std::nullopt};
      break;
    }
    if (std::chrono::steady_clock::now() - started > kProbeTimeLimit) {
      child->kill();
      static_cast<void>(child->wait());
      return {};
    }
    std::this_thread::sleep_for(kProbePollInterval);
  }
  auto output = platform::process::read_ended_output(child->take_output());
  if (!output) return {};
  return probe_from(*output);
}

boost::asio::awaitable<bool> ffmpeg_runs(const RadioApp& app, std::chrono::steady_clock::duration limit) {
  return ffmpeg_runs(resolve_tool_path(app, "ffmpeg"), limit);
}

boost::asio::awaitable<bool> ffmpeg_runs(fs::path ffmpeg, std::chrono::steady_clock::duration limit) {
  auto child = Child::start({ffmpeg, {"-version"}, Stream::null, Stream::null});
  if (!child.ok()) co_return false;
  auto status = co_await with_timeout(limit, child->async_wait());
  if (status && status->ok()) co_return (*status)->success();
  child->kill();
  auto reaped = co_await child->async_wait();
  static_cast<void>(reaped);
  co_return false;
}

}  // namespace nubrel::radio
