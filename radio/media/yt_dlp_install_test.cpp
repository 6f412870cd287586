#include "radio/media/yt_dlp_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "radio/media/testing/release_server.h"
#include "radio/media/testing/youtube_fixture.h"
#include "radio/media_files.h"

namespace nubrel::radio::media {
namespace {

namespace fs = std::filesystem;
using testing::file_text;
using testing::release_pinning;
using testing::ReleaseServer;
using Kind = ReleaseServer::Kind;

constexpr char kAssetPath[] = "/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp_linux";

// A program of release size that really runs.
std::string release_program(char filler = 'x') {
  return "#!/bin/sh\necho released\n# " + std::string(kMinYtDlpDownload, filler) + "\n";
}

class YtDlpInstall : public testing::YoutubeTest {
 protected:
  void SetUp() override {
    auto certificates = ReleaseServer::certificate_folder();
    if (certificates.empty()) GTEST_SKIP() << "the local service's test certificate is not there";
    server_ = std::make_unique<ReleaseServer>(certificates);
    pin(release_program());
  }

  void pin(const std::string& program) {
    release_ = release_pinning(bytes_sha256_hex(program), server_->base() + "/yt-dlp/yt-dlp");
  }

  void serve(const std::string& program) { server_->answer(kAssetPath, {Kind::body, 200, program}); }

  Result<fs::path> ensure() { return run(ensure_yt_dlp(context())); }

  bool tools_hold_nothing() const { return !fs::exists(tools()) || fs::is_empty(tools()); }

  std::unique_ptr<ReleaseServer> server_;
};

TEST_F(YtDlpInstall, AGoodCopyIsUsedWithoutAnyRequest) {
  platform::process::testing::write_script(installed(), "echo mine");
  pin(file_text(installed()));
  auto found = ensure();
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(*found, installed());
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(YtDlpInstall, AWrongCopyIsReplacedByTheReleaseWithoutCredentials) {
  platform::process::testing::write_script(installed(), "echo older");
  serve(release_program());
  auto found = ensure();
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(*found, installed());
  EXPECT_TRUE(found->is_absolute());
  EXPECT_EQ(file_text(installed()), release_program());
  struct stat info {};
  ASSERT_EQ(::stat(installed().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(tools()), {}), std::vector<fs::path>{installed()})
      << "no temporary file is left";
  auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kAssetPath);
  EXPECT_FALSE(requests[0].headers.contains("authorization"));
  EXPECT_FALSE(requests[0].headers.contains("cookie"));
}

TEST_F(YtDlpInstall, FollowsRedirectsOverHttpsOnly) {
  server_->answer(kAssetPath, {Kind::redirect, 302, "/assets/one"});
  server_->answer("/assets/one", {Kind::redirect, 301, server_->base() + "/assets/two"});
  server_->answer("/assets/two", {Kind::body, 200, release_program()});
  auto found = ensure();
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(file_text(installed()), release_program());
  EXPECT_EQ(server_->requests().size(), 3u);
}

// Each case leaves the tools folder without any program.
TEST_F(YtDlpInstall, RefusesWhatIsNotThePinnedRelease) {
  struct Case {
    const char* name;
    ReleaseServer::Answer answer;
    std::string code;
  };
  const std::string program = release_program();
  const std::string short_program = program.substr(0, kMinYtDlpDownload - 1);
  const Case cases[] = {
      {"missing", {Kind::status, 404, ""}, std::string(errc::yt_dlp_unavailable)},
      {"server failure", {Kind::status, 503, ""}, std::string(errc::yt_dlp_unavailable)},
      {"redirect to http", {Kind::redirect, 302, "http://127.0.0.1:9/asset"}, std::string(errc::yt_dlp_unavailable)},
      {"redirect with credentials", {Kind::redirect, 302, "https://user:secret@127.0.0.1:9/a"},
       std::string(errc::yt_dlp_unavailable)},
      {"another program", {Kind::body, 200, release_program('y')}, std::string(errc::yt_dlp_integrity_failed)},
      {"one byte short", {Kind::body, 200, short_program}, std::string(errc::yt_dlp_integrity_failed)},
      {"exactly the largest size", {Kind::body, 200, std::string(kMaxYtDlpSize, 'z')},
       std::string(errc::yt_dlp_integrity_failed)},
      {"one byte too large", {Kind::body, 200, std::string(kMaxYtDlpSize + 1, 'z')},
       std::string(errc::yt_dlp_unavailable)},
      {"endless body", {Kind::endless, 200, ""}, std::string(errc::yt_dlp_unavailable)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "one byte short") pin(short_program);
    server_->answer(kAssetPath, c.answer);
    auto found = ensure();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().text(), c.code);
    EXPECT_TRUE(tools_hold_nothing());
    pin(program);
  }
}

TEST_F(YtDlpInstall, AnUpperCaseDigestNeverMatches) {
  auto digest = bytes_sha256_hex(release_program());
  for (auto& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  release_ = release_pinning(digest, server_->base() + "/yt-dlp/yt-dlp");
  serve(release_program());
  auto found = ensure();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().text(), errc::yt_dlp_integrity_failed);
}

// Each case leaves the tools folder without any program.
TEST_F(YtDlpInstall, AStallOrADownloadPastTheWholeBoundIsRefused) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    ReleaseServer::Answer answer;
    std::string code;
  };
  const Case cases[] = {
      {"half the program, then nothing", {Kind::stalled, 200, release_program()}, std::string(errc::yt_dlp_download_stalled)},
      {"a byte every 100 ms, past the whole bound", {Kind::trickle, 200, ""}, std::string(errc::yt_dlp_unavailable)},
  };
  tool_stall_limit_ = 1s;
  tool_download_limit_ = 3s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->answer(kAssetPath, c.answer);
    auto found = ensure();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().text(), c.code);
    EXPECT_TRUE(tools_hold_nothing());
  }
}

// Tens of megabytes on a home connection take longer than any one service request may.
TEST_F(YtDlpInstall, ASlowButSteadyDownloadArrivesAndTellsHowFarItHasCome) {
  using namespace std::chrono_literals;
  http_ = std::make_shared<platform::http::HttpClient>(1s);
  const std::string program = release_program();
  server_->answer(kAssetPath, {Kind::paced, 200, program, program.size() / 8, 250ms});
  auto found = ensure();
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(file_text(installed()), program);

  std::vector<Json> progress;
  for (const auto& event : events_->events_named("yt-dlp-progress")) progress.push_back(Json::parse(event.payload));
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), (Json{{"bytes", 0}, {"total", nullptr}, {"done", false}}));
  EXPECT_EQ(progress.back(), (Json{{"bytes", program.size()}, {"total", program.size()}, {"done", true}}));
  for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_EQ(progress[i]["total"], program.size());
    EXPECT_GE(progress[i]["bytes"], progress[i - 1]["bytes"]);
    EXPECT_EQ(progress[i]["done"], false);
  }
}

TEST_F(YtDlpInstall, ABrokenManifestFailsBeforeAnyRequest) {
  for (const char* manifest : {"not json", R"({"version":"1","assets":{}})", R"({"assets":{"yt-dlp_linux":"ab"}})",
                               R"({"version":1,"assets":{"yt-dlp_linux":"ab"}})"}) {
    release_.manifest = manifest;
    auto found = ensure();
    ASSERT_FALSE(found.ok()) << manifest;
    EXPECT_EQ(found.error().text(), errc::yt_dlp_unavailable) << manifest;
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(YtDlpInstall, ACopyAboveTheSizeLimitIsNotTrustedEvenWithTheDigest) {
  fs::create_directories(tools());
  std::string huge = "#!/bin/sh\n# " + std::string(kMaxYtDlpSize, 'h');
  {
    std::ofstream out(installed(), std::ios::binary);
    out << huge;
  }
  pin(huge);
  auto found = ensure();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(server_->requests().size(), 1u) << "the copy was not hashed, so the release was fetched";
}

TEST_F(YtDlpInstall, TwoCallersAtOnceDownloadOnce) {
  serve(release_program());
  auto context = this->context();
  std::promise<Result<fs::path>> first, second;
  runtime_.spawn("first", nubrel::testing::deliver(ensure_yt_dlp(context), &first));
  runtime_.spawn("second", nubrel::testing::deliver(ensure_yt_dlp(context), &second));
  auto a = first.get_future().get();
  auto b = second.get_future().get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(server_->requests().size(), 1u);
}

}  // namespace
}  // namespace nubrel::radio::media
