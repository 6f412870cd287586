#include "radio/media/youtube_analysis.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>

#include "base/error_codes.h"
#include "base/json_codec.h"
#include "platform/process/testing/process_watch.h"
#include "radio/media/testing/youtube_fixture.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio::media {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

constexpr char kWatch[] = "https://www.youtube.com/watch?v=abc";

TEST(ValidateYoutubeUrl, AdmitsTheFiveHostsOnly) {
  struct Case {
    const char* url;
    bool admitted;
  };
  const Case cases[] = {
      {"https://www.youtube.com/watch?v=abc", true},
      {"https://youtube.com/watch?v=abc", true},
      {"https://m.youtube.com/watch?v=abc", true},
      {"https://music.youtube.com/playlist?list=PL1", true},
      {"https://youtu.be/abc", true},
      {"http://WWW.YouTube.COM/watch?v=abc", true},
      {"https://www.youtube.com:443/watch?v=abc", true},
      {"https://www.youtube.com/watch?v=abc#t=3", true},
      {"https://evil.youtube.com/watch?v=abc", false},
      {"https://notyoutube.com/watch?v=abc", false},
      {"https://www.youtube.com.evil.example/watch", false},
      {"https://youtube.com./watch", false},
      {"not a url", false},
      {"", false},
      {"youtube.com/watch?v=abc", false},
      {"ftp://youtube.com/x", false},
      {"file:///etc/passwd", false},
      {"https://user:pw@youtube.com/watch", false},
      {"https://evil.example\\@youtube.com/", false},
      {"https://youtube.com:8080/watch", false},
      {"https://%79outube.com/watch", false},
      {"https://youtube.com/watch?v=a b", false},
      {"https://youtube.com/watch?v=a\tb", false},
      {"https://youtube.com/watch\n--exec", false},
      {"https://127.0.0.1/watch", false},
  };
  for (const auto& c : cases) {
    auto checked = validate_youtube_url(c.url);
    EXPECT_EQ(checked.ok(), c.admitted) << c.url;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().text(), errc::invalid_youtube_url) << c.url;
    }
  }
}

TEST(ClassifyYtdlpError, FirstMatchingGroupDecides) {
  struct Case {
    std::string output;
    std::string code;
  };
  const Case cases[] = {
      {"ERROR: [youtube] abc: PRIVATE VIDEO. Sign in if you've been granted access", "youtube_media_unavailable"},
      {"ERROR: Video unavailable. This video has been removed by the uploader", "youtube_media_unavailable"},
      {"ERROR: The uploader has not made this video available in your country", "fallback"},
      {"ERROR: This video is not available in your country", "youtube_media_unavailable"},
      {"ERROR: Sign in to confirm your age. This video may be inappropriate", "youtube_authentication_required"},
      {"ERROR: Sign in to confirm you\xE2\x80\x99re not a bot", "youtube_authentication_required"},
      {"Use --cookies-from-browser or --cookies for the authentication", "youtube_authentication_required"},
      {"ERROR: Postprocessing: ffprobe and ffmpeg not found. Please install", "ffmpeg_unavailable"},
      {"ERROR: unable to download webpage: HTTP Error 500", "fallback"},
      {"", "fallback"},
      {"\xFF\xFE video unavailable \xC3", "youtube_media_unavailable"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_ytdlp_error(c.output, "fallback"), c.code) << c.output;
}

TEST(ParseYtdlpEntry, FallsBackFieldByField) {
  auto entry = parse_ytdlp_entry(parse_json_text(R"({"id":"abc"})").value(), 7);
  EXPECT_EQ(entry.id, "abc");
  EXPECT_EQ(entry.url, "https://www.youtube.com/watch?v=abc");
  EXPECT_EQ(entry.title, "YouTube audio");
  EXPECT_EQ(entry.duration_ms, std::nullopt);
  EXPECT_EQ(entry.index, 7u);

  entry = parse_ytdlp_entry(parse_json_text(R"({"title":7,"playlist_index":-1,"original_url":"u2"})").value(), 2);
  EXPECT_EQ(entry.id, std::nullopt);
  EXPECT_EQ(entry.url, "u2");
  EXPECT_EQ(entry.title, "YouTube audio");
  EXPECT_EQ(entry.index, 2u);

  entry = parse_ytdlp_entry(
      parse_json_text(R"({"id":"x","webpage_url":"u1","original_url":"u2","playlist_index":4,"thumbnail":"t"})").value(), 1);
  EXPECT_EQ(entry.url, "u1");
  EXPECT_EQ(entry.index, 4u);
  EXPECT_EQ(entry.thumbnail_url, "t");

  std::string long_title(300, 'a');
  long_title.replace(239, 2, "\xC3\xA9");
  entry = parse_ytdlp_entry(Json{{"title", long_title}}, 1);
  EXPECT_EQ(entry.title, long_title.substr(0, 241)) << "240 characters, the last one two bytes long";
}

TEST(ParseYtdlpEntry, DurationsInRoundedMillisecondsWithSaturation) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* duration;
    std::optional<std::int64_t> ms;
  };
  const Case cases[] = {
      {"12.3456", 12346}, {"0.0005", 1},   {"-0.0005", -1},     {"212", 212000}, {"-3", -3000},
      {"1e300", kMax},    {"-1e300", kMin}, {"18446744073709551615", kMax},       {"9223372036854775807", kMax},
      {"\"12\"", std::nullopt}, {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = parse_json_text(std::string(R"({"duration":)") + c.duration + "}");
    ASSERT_TRUE(value.ok()) << c.duration;
    EXPECT_EQ(parse_ytdlp_entry(*value, 1).duration_ms, c.ms) << c.duration;
  }
}

class YoutubeAnalysis : public testing::YoutubeTest {
 protected:
  // yt-dlp that writes `listing` to standard output, `errors` to standard error, then exits.
  void fake(const std::string& listing, const std::string& errors = "", int code = 0) {
    fs::create_directories(work());
    { std::ofstream(work() / "listing", std::ios::binary) << listing; }
    { std::ofstream(work() / "errors", std::ios::binary) << errors; }
    install_fake_yt_dlp("printf '%s\\n' \"$@\" > '" + (work() / "arguments").string() + "'\ncat '" +
                        (work() / "listing").string() + "'\ncat '" + (work() / "errors").string() + "' >&2\nexit " +
                        std::to_string(code));
  }

  Result<YoutubeMetadata> analyze(std::optional<std::string> analysis_id = std::nullopt) {
    return run(analyze_youtube_url(context(), kWatch, std::move(analysis_id)));
  }
};

TEST_F(YoutubeAnalysis, ASingleVideo) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  fake("   \n{\"id\":\"abc\",\"title\":\"Song\",\"duration\":12.3456,\"thumbnail\":\"https://i/t.jpg\","
       "\"extractor\":\"youtube\"}\n");
  auto metadata = analyze();
  ASSERT_TRUE(metadata.ok()) << metadata.error().text();
  EXPECT_FALSE(metadata->is_playlist);
  EXPECT_EQ(metadata->title, "Song");
  EXPECT_EQ(metadata->duration_ms, 12346);
  EXPECT_EQ(metadata->thumbnail_url, "https://i/t.jpg");
  EXPECT_EQ(metadata->extractor, "youtube");
  EXPECT_EQ(metadata->entry_count, 1u);
  ASSERT_EQ(metadata->entries.size(), 1u);
  EXPECT_EQ(metadata->entries[0].index, 1u) << "the blank line does not count";
  EXPECT_TRUE(events_->events().empty()) << "no analysis id, no events";
  EXPECT_EQ(file_text(work() / "arguments"),
            "--ignore-config\n--flat-playlist\n--dump-json\n--skip-download\n--no-warnings\n--\n" +
                std::string(kWatch) + "\n");
}

TEST_F(YoutubeAnalysis, APlaylistEmitsOneEventPerEntryInOrder) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  fake(R"({"id":"a","title":"One","duration":60,"playlist_title":"Mix","playlist_count":3,"playlist_index":1,"thumbnail":"t1"})"
       "\n"
       R"({"id":"b","title":"Two","playlist":"Other","playlist_index":2})"
       "\n"
       R"({"title":"Three","duration":1,"playlist_index":3})");
  auto metadata = analyze("job-1");
  ASSERT_TRUE(metadata.ok()) << metadata.error().text();
  EXPECT_TRUE(metadata->is_playlist);
  EXPECT_EQ(metadata->title, "Mix");
  EXPECT_EQ(metadata->duration_ms, std::nullopt) << "one entry has no duration";
  EXPECT_EQ(metadata->thumbnail_url, "t1");
  EXPECT_EQ(metadata->entry_count, 3u);
  EXPECT_EQ(metadata->entries[2].url, std::nullopt);
  auto events = events_->events_named("youtube-analysis-progress");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].payload,
            R"({"analysis_id":"job-1","playlist_title":"Mix","entry_count":3,"is_playlist":true,"entry":)"
            R"({"id":"a","url":"https://www.youtube.com/watch?v=a","title":"One","duration_ms":60000,)"
            R"("thumbnail_url":"t1","index":1}})");
  EXPECT_NE(events[2].payload.find(R"("title":"Three")"), std::string::npos);
}

TEST_F(YoutubeAnalysis, OneEntryWithAPlaylistTitleIsAPlaylist) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  fake(R"({"id":"a","title":"One","duration":2,"playlist_title":"Solo"})");
  auto metadata = analyze();
  ASSERT_TRUE(metadata.ok());
  EXPECT_TRUE(metadata->is_playlist);
  EXPECT_EQ(metadata->title, "Solo");
  EXPECT_EQ(metadata->duration_ms, 2000);
}

TEST_F(YoutubeAnalysis, FailuresAndTheirCodes) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    const char* name;
    std::string listing;
    std::string errors;
    int code;
    std::string expected;
  };
  const Case cases[] = {
      {"no output", "", "", 0, "youtube_metadata_failed"},
      {"not json", "{\"id\":\"a\"}\nnot json\n", "", 0, "youtube_metadata_failed"},
      {"not utf-8", "{\"title\":\"\xFF\"}\n", "", 0, "youtube_metadata_failed"},
      {"too long a line", std::string(kMaxListingLine + 10, ' ') + "{}\n", "", 0, "youtube_metadata_failed"},
      {"private", "", "ERROR: PRIVATE VIDEO", 1, "youtube_media_unavailable"},
      {"age", "", "ERROR: Sign in to confirm your age", 1, "youtube_authentication_required"},
      {"silent failure", "", "", 1, "youtube_metadata_failed"},
      {"failure after entries", "{\"id\":\"a\"}\n", "ERROR: boom", 2, "youtube_metadata_failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake(c.listing, c.errors, c.code);
    auto metadata = analyze();
    ASSERT_FALSE(metadata.ok());
    EXPECT_EQ(metadata.error().text(), c.expected);
  }
}

TEST_F(YoutubeAnalysis, RefusesOtherLinksBeforeRunningAnything) {
  fake("{}");
  auto metadata = run(analyze_youtube_url(context(), "https://vimeo.com/1", std::nullopt));
  ASSERT_FALSE(metadata.ok());
  EXPECT_EQ(metadata.error().text(), errc::invalid_youtube_url);
  EXPECT_FALSE(fs::exists(work() / "arguments"));
}

TEST_F(YoutubeAnalysis, AListingThatOutrunsItsLimitIsKilled) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  fs::create_directories(work());
  analysis_limit_ = std::chrono::seconds(1);
  for (const char* idle : {"", "exec >/dev/null 2>&1\n"}) {
    SCOPED_TRACE(idle);
    install_fake_yt_dlp("echo $$ > '" + (work() / "pid").string() + "'\necho '{\"id\":\"a\"}'\n" + idle +
                        "exec sleep 600");
    auto metadata = analyze();
    ASSERT_FALSE(metadata.ok());
    EXPECT_EQ(metadata.error().text(), errc::youtube_metadata_failed);
    auto pid = std::stoi(file_text(work() / "pid"));
    EXPECT_TRUE(platform::process::testing::has_ended(pid)) << "yt-dlp was killed and reaped";
  }
}

}  // namespace
}  // namespace nubrel::radio::media
