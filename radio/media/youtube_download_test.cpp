#include "radio/media/youtube_download.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "platform/process/testing/process_watch.h"
#include "radio/media/testing/youtube_fixture.h"
#include "radio/testing/media.h"
#include "radio/tools.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio::media {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

constexpr char kWatch[] = "https://www.youtube.com/watch?v=vid1";
constexpr char kVideoLine[] = R"({"id":"vid1","title":"Listed title","duration":1.5,"thumbnail":"https://i/1.jpg"})";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(YtdlpDownloadArguments, EachOneArgumentWithTheFoldersPercentSignsDoubled) {
  auto arguments = ytdlp_download_arguments("/usr/bin/ffmpeg", "/home/a/100%/downloads", "0e6f-id", "https://youtu.be/x");
  const std::vector<std::string> expected = {
      "--ignore-config", "--no-warnings",   "-f",
      "bestaudio/best",  "--extract-audio", "--audio-format",
      "mp3",             "--audio-quality", "0",
      "--ffmpeg-location", "/usr/bin/ffmpeg", "--print",
      "after_move:%(title)s|||%(filepath)s", "-o", "/home/a/100%%/downloads/0e6f-id-%(id)s.%(ext)s",
      "--",              "https://youtu.be/x"};
  EXPECT_EQ(arguments, expected);
}

// The fake yt-dlp lists `listing` when asked to analyse; asked to download, it records its
// arguments and folder, then runs `download` with $out naming the file of video "vid1".
class YoutubeDownload : public testing::YoutubeTest {
 protected:
  void SetUp() override {
    if (!radio::testing::host_tools_run()) GTEST_SKIP() << radio::testing::kNoHostTools;
    fs::create_directories(work());
    radio::testing::make_tone(work() / "tone.mp3", "mp3");
  }

  void fake(const std::string& listing, const std::string& download) {
    { std::ofstream(work() / "listing", std::ios::binary) << listing; }
    auto w = work().string();
    install_fake_yt_dlp("if [ \"$2\" = --flat-playlist ]; then cat '" + w + "/listing'; exit 0; fi\n"
                        "printf '%s\\n' \"$@\" > '" + w + "/arguments'\n"
                        "pwd > '" + w + "/folder'\n"
                        "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && template=$2; shift; done\n"
                        "out=$(printf '%s' \"$template\" | sed 's/%(id)s/vid1/; s/%(ext)s/mp3/')\n" +
                        download);
  }

  fs::path downloads() const { return app_.radio() / "downloads"; }

  Result<std::vector<RadioMedia>> download(const std::string& url = kWatch) {
    return run(radio_youtube_download(context(), url));
  }
};

TEST_F(YoutubeDownload, ImportsTheReportedFileAndRemovesTheDownload) {
  fake(kVideoLine, "cp '" + (work() / "tone.mp3").string() + "' \"$out\"\nprintf 'Printed title|||%s\\n' \"$out\"");
  auto media = download();
  ASSERT_TRUE(media.ok()) << media.error().text();
  ASSERT_EQ(media->size(), 1u);
  const auto& imported = (*media)[0];
  EXPECT_EQ(imported.title, "Printed title");
  EXPECT_EQ(imported.source_type, "YOUTUBE");
  EXPECT_EQ(imported.source_url, kWatch);
  EXPECT_EQ(imported.original_filename, "Printed title.mp3");
  EXPECT_EQ(imported.duration_ms, 1500) << "a single video keeps the analysis's duration";
  EXPECT_EQ(imported.thumbnail_url, "https://i/1.jpg");
  EXPECT_TRUE(fs::is_empty(downloads()));
  EXPECT_EQ(app_.stored().media.size(), 1u);

  auto arguments = lines_of(file_text(work() / "arguments"));
  ASSERT_EQ(arguments.size(), 17u);
  auto canonical_downloads = fs::canonical(downloads()).string();
  EXPECT_EQ(arguments[10], resolve_tool_path(app_.app(), "ffmpeg").string()) << "the checked ffmpeg, by its path";
  EXPECT_TRUE(fs::path(arguments[10]).is_absolute());
  EXPECT_TRUE(std::regex_match(arguments[14], std::regex(std::regex_replace(canonical_downloads, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                                          "/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-%\\(id\\)s\\.%\\(ext\\)s")))
      << arguments[14];
  EXPECT_EQ(arguments, ytdlp_download_arguments(arguments[10], canonical_downloads, arguments[14].substr(canonical_downloads.size() + 1, 36), kWatch));
  EXPECT_EQ(file_text(work() / "folder"), canonical_downloads + "\n");
}

TEST_F(YoutubeDownload, TitlesFromTheReportTheAnalysisOrTheFileName) {
  struct Case {
    const char* name;
    std::string listing;
    std::string report;  // printf format, %s the file
    std::string title;
  };
  const std::string playlist = R"({"id":"vid1","title":"First","playlist_title":"Mix","playlist_index":1})";
  const Case cases[] = {
      {"bare path, single video", kVideoLine, "%s", "Listed title"},
      {"empty printed title", kVideoLine, "  |||%s", "Listed title"},
      {"title holding the separator", kVideoLine, "A|||B|||%s", "A|||B"},
      {"bare path in a playlist", playlist, "%s", "?-vid1.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake(c.listing, "cp '" + (work() / "tone.mp3").string() + "' \"$out\"\nprintf '" + c.report + "\\n' \"$out\"");
    auto media = download();
    ASSERT_TRUE(media.ok()) << media.error().text();
    ASSERT_EQ(media->size(), 1u);
    if (c.title.starts_with("?")) {
      EXPECT_TRUE((*media)[0].title.ends_with(c.title.substr(1))) << (*media)[0].title;
    } else {
      EXPECT_EQ((*media)[0].title, c.title);
    }
    // One tone for every case: the import finds the same audio and keeps the first record.
    EXPECT_TRUE(fs::is_empty(downloads())) << "the download is removed after its import";
    app_.seed({});
  }
}

TEST_F(YoutubeDownload, ReportsThatNameNoFileOfThisDownloadFail) {
  struct Case {
    const char* name;
    std::string download;
  };
  const Case cases[] = {
      {"no report", "true"},
      {"outside the downloads", "printf 'T|||%s\\n' '" + (work() / "tone.mp3").string() + "'"},
      {"a folder", "printf 'T|||%s\\n' \"$(dirname \"$out\")\""},
      {"missing file", "printf 'T|||%s\\n' \"$out\""},
      {"escape through ..", "printf 'T|||%s/../../../work/tone.mp3\\n' \"$(dirname \"$out\")\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake(kVideoLine, c.download);
    auto media = download();
    ASSERT_FALSE(media.ok());
    EXPECT_EQ(media.error().text(), errc::youtube_download_failed);
  }
  EXPECT_TRUE(app_.stored().media.empty());
}

TEST_F(YoutubeDownload, AFailedRunGivesTheClassifiedCode) {
  fake(kVideoLine, "echo 'ERROR: [youtube] vid1: Private video' >&2\nexit 1");
  auto media = download();
  ASSERT_FALSE(media.ok());
  EXPECT_EQ(media.error().text(), errc::youtube_media_unavailable);
}

TEST_F(YoutubeDownload, PlaylistsOfMoreThan250AreRefusedBeforeAnyDownload) {
  for (int entries : {251, 250}) {
    SCOPED_TRACE(entries);
    std::string listing;
    for (int i = 1; i <= entries; ++i) {
      listing += R"({"id":"v)" + std::to_string(i) + R"(","playlist_title":"Big","playlist_index":)" + std::to_string(i) + "}\n";
    }
    fake(listing, "cp '" + (work() / "tone.mp3").string() + "' \"$out\"\nprintf 'T|||%s\\n' \"$out\"");
    auto media = download();
    if (entries == 251) {
      ASSERT_FALSE(media.ok());
      EXPECT_EQ(media.error().text(), errc::youtube_playlist_too_large);
      EXPECT_FALSE(fs::exists(work() / "arguments"));
    } else {
      ASSERT_TRUE(media.ok()) << media.error().text();
      EXPECT_TRUE(fs::exists(work() / "arguments"));
    }
  }
}

TEST_F(YoutubeDownload, AnAbandonedDownloadIsKilledAndItsFilesRemoved) {
  fs::create_directories(downloads());
  { std::ofstream(downloads() / "other-call.part") << "not ours"; }
  fake(kVideoLine, "echo $$ > '" + (work() / "pid").string() + "'\necho partial > \"$out.part\"\nexec sleep 600");
  download_limit_ = std::chrono::seconds(1);
  auto media = download();
  ASSERT_FALSE(media.ok());
  EXPECT_EQ(media.error().text(), errc::youtube_download_failed);
  auto pid = std::stoi(file_text(work() / "pid"));
  EXPECT_TRUE(platform::process::testing::has_ended(pid)) << "yt-dlp was killed and reaped";
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(downloads()), {}),
            std::vector<fs::path>{downloads() / "other-call.part"});
}

// yt-dlp's FFmpeg would otherwise write on into the downloads folder after its files were removed.
TEST_F(YoutubeDownload, WhatYtDlpStartedIsKilledWithItBeforeTheCleanUp) {
  fake(kVideoLine, "( while :; do echo frame >> \"$out.part\"; sleep 0.05; done ) &\n"
                   "echo $! > '" + (work() / "converter").string() + "'\nexec sleep 600");
  download_limit_ = std::chrono::seconds(2);
  auto media = download();
  ASSERT_FALSE(media.ok());
  EXPECT_EQ(media.error().text(), errc::youtube_download_failed);
  auto converter = platform::process::testing::pid_written_to(work() / "converter");
  ASSERT_TRUE(converter.has_value());
  // Once it has ended nothing can bring a removed file back.
  EXPECT_TRUE(platform::process::testing::ends_within(*converter));
  EXPECT_TRUE(fs::is_empty(downloads()));
  if (!platform::process::testing::has_ended(*converter)) platform::process::testing::kill_process(*converter);
}

}  // namespace
}  // namespace nubrel::radio::media
