// Real audio for tests, made by ffmpeg: a sine tone in the container that `format` names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process/child_process.h"

namespace nubrel::radio::testing {

inline void make_tone(const std::filesystem::path& path, const std::string& format,
                      int frequency = 440, double seconds = 1.0) {
  auto source =
      "sine=frequency=" + std::to_string(frequency) + ":duration=" + std::to_string(seconds);
  auto ffmpeg = platform::process::Child::start(
      {"ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-f", format, path.string()}});
  ASSERT_TRUE(ffmpeg.ok()) << "ffmpeg is not installed";
  auto status = ffmpeg->wait();
  ASSERT_TRUE(status.ok() && status->success()) << path;
}

}  // namespace nubrel::radio::testing
