// A YouTube context over a temporary application folder, with a fake yt-dlp: a shell script
// installed as the managed copy and pinned by its own digest, so no release is fetched.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/event_sink.h"
#include "base/json.h"
#include "base/runtime.h"
#include "base/testing/run_task.h"
#include "platform/process/testing/script.h"
#include "radio/media/youtube_context.h"
#include "radio/media/yt_dlp_install.h"
#include "radio/media_files.h"
#include "radio/testing/test_app.h"
#include "radio/tools.h"

namespace nubrel::radio::media::testing {

inline constexpr char kTestAsset[] = "yt-dlp_linux";

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline YtDlpRelease release_pinning(const std::string& digest, const std::string& repository) {
  Json manifest = {{"version", "2026.08.19"}, {"repository", repository}, {"assets", {{kTestAsset, digest}}}};
  return {manifest.dump(), repository, kTestAsset};
}

class YoutubeTest : public ::testing::Test {
 protected:
  YoutubeContext context() const {
    YoutubeContext made{app_.app(), http_, install_lock_, events_, runtime_.blocking_executor(), release_};
    made.analysis_limit = analysis_limit_;
    made.download_limit = download_limit_;
    made.tool_stall_limit = tool_stall_limit_;
    made.tool_download_limit = tool_download_limit_;
    return made;
  }

  std::filesystem::path tools() const { return app_.app_folder() / "tools"; }
  std::filesystem::path installed() const { return tools() / tool_file_name(kYtDlpTool); }
  std::filesystem::path work() const { return app_.root() / "work"; }

  // The script becomes the managed yt-dlp, and the release pins its digest.
  void install_fake_yt_dlp(std::string_view body) {
    platform::process::testing::write_script(installed(), body);
    release_ = release_pinning(bytes_sha256_hex(file_text(installed())), "https://127.0.0.1:9/yt-dlp/yt-dlp");
  }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return nubrel::testing::run_task(runtime_, std::move(task));
  }

  radio::testing::TestApp app_;
  mutable Runtime runtime_{2, 2};
  std::shared_ptr<platform::http::HttpClient> http_ =
      std::make_shared<platform::http::HttpClient>(std::chrono::seconds(12));
  std::shared_ptr<AsyncLock> install_lock_ = std::make_shared<AsyncLock>();
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  YtDlpRelease release_;
  std::chrono::steady_clock::duration analysis_limit_ = kAnalysisTimeLimit;
  std::chrono::steady_clock::duration download_limit_ = kDownloadTimeLimit;
  std::chrono::steady_clock::duration tool_stall_limit_ = kToolStallLimit;
  std::chrono::steady_clock::duration tool_download_limit_ = kToolDownloadLimit;
};

}  // namespace nubrel::radio::media::testing
