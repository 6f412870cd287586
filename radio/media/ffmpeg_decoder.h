// FFmpeg decoding one media file into loudness-normalised 16-bit mono PCM at 48 kHz on a pipe,
// read asynchronously in whole blocks. Releasing the decoder kills a child that still runs.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"
#include "platform/process/child_process.h"
#include "platform/process/pipe_reader.h"

namespace nubrel::radio::media {

class FfmpegDecoder {
 public:
  using Duration = std::chrono::steady_clock::duration;
  enum class Read { block, ended, silent };

  // The media's path is made absolute first. Fails with errc::ffmpeg_unavailable when the
  // program cannot be started.
  static Result<FfmpegDecoder> start(boost::asio::any_io_executor executor, const std::filesystem::path& program,
                                     std::int64_t start_ms, const std::filesystem::path& media);

  // Fills the whole block; `ended` when the output ends or fails first (a partial block is
  // lost), `silent` when no byte came for `silence_limit`.
  boost::asio::awaitable<Read> read_block(std::span<unsigned char> block, Duration silence_limit);
  // After the output ended: success when FFmpeg exits with code 0 within `limit`, else
  // errc::radio_decode_failed, and a child still running is killed.
  boost::asio::awaitable<Status> finish(Duration limit);
  // Kills FFmpeg and waits for it; failures of either are of no interest.
  boost::asio::awaitable<void> stop();

 private:
  FfmpegDecoder(platform::process::Child child, platform::process::PipeReader output)
      : child_(std::move(child)), output_(std::move(output)) {}

  platform::process::Child child_;
  platform::process::PipeReader output_;
};

}  // namespace nubrel::radio::media
