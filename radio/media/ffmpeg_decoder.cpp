#include "radio/media/ffmpeg_decoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/timeout.h"
#include "radio/tools.h"

namespace nubrel::radio::media {

namespace {

namespace fs = std::filesystem;
using platform::process::Child;
using platform::process::Stream;

// 12,345 ms as "12.345".
std::string seconds_text(std::int64_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

// "-ss" with the start in seconds only when `start_ms` is above 0.
std::vector<std::string> ffmpeg_decode_arguments(std::int64_t start_ms, const fs::path& input) {
  std::vector<std::string> arguments = media_input_options();
  arguments.insert(arguments.end(), {"-hide_banner", "-loglevel", "error"});
  if (start_ms > 0) {
    arguments.push_back("-ss");
    arguments.push_back(seconds_text(start_ms));
  }
  arguments.push_back("-i");
  arguments.push_back(input.string());
  for (const char* argument : {"-vn", "-af", "loudnorm=I=-16:LRA=11:TP=-1.5", "-f", "s16le", "-acodec", "pcm_s16le",
                               "-ac", "1", "-ar", "48000", "pipe:1"}) {
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace

Result<FfmpegDecoder> FfmpegDecoder::start(boost::asio::any_io_executor executor, const fs::path& program,
                                           std::int64_t start_ms, const fs::path& media) {
  // An absolute path never reads as an option or a protocol.
  std::error_code failed;
  const fs::path input = fs::absolute(media, failed);
  if (failed) return error(errc::ffmpeg_unavailable);
  auto child = Child::start({program, ffmpeg_decode_arguments(start_ms, input), Stream::pipe, Stream::null});
  if (!child.ok()) return error(errc::ffmpeg_unavailable);
  auto output = child->take_output();
  if (!output) return error(errc::ffmpeg_unavailable);
  platform::process::PipeReader stream(executor, std::move(output));
  return FfmpegDecoder(std::move(*child), std::move(stream));
}

boost::asio::awaitable<FfmpegDecoder::Read> FfmpegDecoder::read_block(std::span<unsigned char> block,
                                                                     Duration silence_limit) {
  std::size_t filled = 0;
  while (filled < block.size()) {
    const std::span<char> rest(reinterpret_cast<char*>(block.data()) + filled,
                               block.size() - filled);
    auto read = co_await with_timeout(silence_limit, output_.read_some(rest));
    if (!read) co_return Read::silent;
    if (!read->ok() || **read == 0) co_return Read::ended;
    filled += **read;
  }
  co_return Read::block;
}

boost::asio::awaitable<Status> FfmpegDecoder::finish(Duration limit) {
  auto exited = co_await with_timeout(limit, child_.async_wait());
  if (exited && exited->ok() && (*exited)->success()) co_return Status{};
  if (!exited) co_await stop();
  co_return error(errc::radio_decode_failed);
}

boost::asio::awaitable<void> FfmpegDecoder::stop() {
  child_.kill();
  auto reaped = co_await child_.async_wait();
  static_cast<void>(reaped);
}

}  // namespace nubrel::radio::media
