// Whether this system can run the tests' tools: ffmpeg and the shell scripts that stand in for
// ffprobe, ffmpeg and yt-dlp are Linux programs. Wine starts them for a Windows program but reports
// them ended at once, so a test that needs one to run to its end or to be waited on cannot run in
// the Windows build.
#pragma once

namespace nubrel::radio::testing {

inline constexpr char kNoHostTools[] =
    "the tests' tools are Linux programs, whose end Wine does not report to a Windows program";

inline constexpr bool host_tools_run() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

}  // namespace nubrel::radio::testing
