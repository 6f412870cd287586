#include "radio/tools.h"

#include <fcntl.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "base/timeout.h"
#include "base/unicode_text.h"
#include "platform/process/child_process.h"
#include "platform/process/search_path.h"
#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

namespace fs = std::filesystem;
using platform::process::Child;
using platform::process::Stream;

constexpr auto kProbePollInterval = std::chrono::milliseconds(20);
constexpr double kMaxProbedSeconds = 9'223'372'036'854'776.0;

bool names_regular_file(const fs::path& path) {
  std::error_code failed;
  return fs::is_regular_file(path, failed);
}

// What the child wrote before it ended, without waiting on a descendant that may still hold
// the pipe open.
std::optional<std::string> drain_ended_output(UniqueFd output) {
  int flags = ::fcntl(output.get(), F_GETFL);
  if (flags < 0 || ::fcntl(output.get(), F_SETFL, flags | O_NONBLOCK) != 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    long count = read_retrying(output.get(), buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno == EAGAIN) {
      return text;
    } else {
      return std::nullopt;
    }
  }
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

}  // namespace

Result<fs::path> managed_tool_path(const RadioApp& app, std::string_view tool) {
  auto app_folder = app.app_folder();
  if (!app_folder.ok()) return error(errc::radio_storage_unavailable);
  auto folder = *app_folder / kToolsFolder;
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed || !fs::is_directory(folder, failed)) return error(errc::radio_storage_unavailable);
  return folder / tool;
}

fs::path resolve_tool_path(const RadioApp& app, std::string_view tool) {
  if (auto managed = managed_tool_path(app, tool); managed.ok() && names_regular_file(*managed)) {
    return *managed;
  }
  if (const auto& program_folder = app.program_folder()) {
    for (const auto& candidate : {*program_folder / kToolsFolder / tool, *program_folder / tool}) {
      if (names_regular_file(candidate)) return candidate;
    }
  }
  if (auto found = platform::process::find_on_search_path(tool)) return *found;
  return fs::path(tool);
}

std::optional<std::int64_t> probe_duration_ms(std::optional<std::int64_t> known,
                                              const RadioApp& app, const fs::path& media_file) {
  if (known) return known;
  // An absolute path never starts with "-" or a protocol name, so ffprobe takes it as a file.
  std::error_code failed;
  auto input = fs::absolute(media_file, failed);
  if (failed) return std::nullopt;
  auto child = Child::start(
      {resolve_tool_path(app, "ffprobe"),
       {"-v", "error", "-protocol_whitelist", "file,crypto,data", "-show_entries",
        "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", input.string()},
       Stream::pipe,
       Stream::null});
  if (!child.ok()) return std::nullopt;
  auto started = std::chrono::steady_clock::now();
  for (;;) {
    auto status = child->try_wait();
    if (!status.ok()) return std::nullopt;
    if (*status) {
      if (!(*status)->success()) return std::nullopt;
      break;
    }
    if (std::chrono::steady_clock::now() - started > kProbeTimeLimit) {
      child->kill();
      static_cast<void>(child->wait());
      return std::nullopt;
    }
    std::this_thread::sleep_for(kProbePollInterval);
  }
  auto output = drain_ended_output(child->take_output());
  if (!output) return std::nullopt;
  return milliseconds_from(*output);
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
