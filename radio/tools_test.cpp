#include "radio/tools.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <limits>

#include "platform/process/testing/script.h"
#include "radio/testing/hostile_media.h"
#include "radio/testing/media.h"
#include "radio/testing/test_app.h"
#include "base/testing/environment.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio {
namespace {

namespace fs = std::filesystem;
using nubrel::testing::read_file;
using nubrel::testing::write_file;
using platform::process::testing::write_script;
using testing::TestApp;

class Tools : public ::testing::Test {
 protected:
  void SetUp() override { saved_path_ = std::getenv("PATH"); }
  void TearDown() override { nubrel::testing::set_environment("PATH", saved_path_); }

  // A fake ffprobe in the managed tools folder, which the lookup finds first.
  fs::path fake_ffprobe(const TestApp& test, std::string_view body) {
    return write_script(test.app_folder() / kToolsFolder / tool_file_name("ffprobe"), body);
  }

  std::string saved_path_;
};

TEST_F(Tools, LooksInTheManagedFolderThenBesideTheProgramThenOnTheSearchPath) {
  struct Case {
    bool managed;
    bool program_tools;
    bool program;
    bool on_path;
    std::string_view found;
  };
  const Case cases[] = {
      {true, true, true, true, "app/tools"},
      {false, true, true, true, "program/tools"},
      {false, false, true, true, "program"},
      {false, false, false, true, "bin"},
      {false, false, false, false, ""},
  };
  const auto file = tool_file_name("yt-dlp");
#ifdef _WIN32
  const char separator = ';';
#else
  const char separator = ':';
#endif
  for (const auto& c : cases) {
    TestApp test;
    if (c.managed) write_script(test.app_folder() / kToolsFolder / file, "exit 0");
    if (c.program_tools) write_script(test.root() / "program" / kToolsFolder / file, "exit 0");
    if (c.program) write_script(test.root() / "program" / file, "exit 0");
    if (c.on_path) write_script(test.root() / "bin" / file, "exit 0");
    nubrel::testing::set_environment("PATH", "relative" + std::string(1, separator) + (test.root() / "bin").string());
    auto found = resolve_tool_path(test.app(), "yt-dlp");
    if (c.found.empty()) {
      EXPECT_EQ(found, fs::path("yt-dlp"));
      continue;
    }
    const auto expected = test.root() / c.found / file;
#ifdef _WIN32
    // The search path's hit carries the extension as PATHEXT spells it.
    std::error_code failed;
    EXPECT_TRUE(found == expected || fs::equivalent(found, expected, failed)) << found << " for " << expected;
#else
    EXPECT_EQ(found, expected);
#endif
  }
}

TEST_F(Tools, TheManagedPathMakesTheToolsFolderOnly) {
  TestApp test;
  auto managed = managed_tool_path(test.app(), "yt-dlp");
  ASSERT_TRUE(managed.ok());
  EXPECT_EQ(*managed, test.app_folder() / kToolsFolder / tool_file_name("yt-dlp"));
  EXPECT_TRUE(fs::is_directory(test.app_folder() / kToolsFolder));
  EXPECT_FALSE(fs::exists(*managed));

  RadioApp nowhere([] { return Result<fs::path>(error("config_unavailable")); }, std::nullopt);
  auto refused = managed_tool_path(nowhere, "yt-dlp");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), errc::radio_storage_unavailable);
}

TEST_F(Tools, ReadsTheVerdictAndDurationThatFfprobePrints) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  using Verdict = MediaProbe::Verdict;
  struct Case {
    std::string_view script;
    Verdict verdict;
    std::optional<std::int64_t> duration_ms;
  };
  const Case cases[] = {
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=183.458000\n'", Verdict::audio, 183'458},
      {"printf 'codec_type=audio\nformat_name=ogg\nduration=0.062500\n'", Verdict::audio, 63},
      {"printf 'codec_type=audio\r\nformat_name=wav\r\nduration=  12.5 \r\n'", Verdict::audio, 12'500},
      {"printf 'codec_type=audio\nformat_name=mov,mp4,m4a,3gp,3g2,mj2\nduration=1e3\n'", Verdict::audio, 1'000'000},
      {"printf 'codec_type=audio\nformat_name=matroska,webm\nduration=9223372036854776\n'", Verdict::audio,
       std::numeric_limits<std::int64_t>::max()},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=0.000000\n'", Verdict::audio, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=N/A\n'", Verdict::audio, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=-3.0\n'", Verdict::audio, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=inf\n'", Verdict::audio, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=9223372036854778\n'", Verdict::audio, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=hls\nduration=10.0\n'", Verdict::refused, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=concat\n'", Verdict::refused, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3x\n'", Verdict::refused, std::nullopt},
      {"printf 'format_name=matroska,webm\nduration=1.0\n'", Verdict::refused, std::nullopt},
      {"exit 0", Verdict::refused, std::nullopt},
      {"printf 'codec_type=audio\nformat_name=mp3\nduration=5.0\n'; exit 1", Verdict::refused, std::nullopt},
      {"kill -9 $$", Verdict::refused, std::nullopt},
  };
  for (const auto& c : cases) {
    TestApp test;
    fake_ffprobe(test, c.script);
    auto probe = probe_media(test.app(), test.root() / "song.mp3");
    EXPECT_EQ(probe.verdict, c.verdict) << c.script;
    EXPECT_EQ(probe.duration_ms, c.duration_ms) << c.script;
  }
}

TEST_F(Tools, PassesTheMediaAsAnAbsoluteFileReadOnlyByAnAudioDemuxer) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  fake_ffprobe(test, "printf '%s\\n' \"$@\" > \"$0.args\"; printf 'codec_type=audio\\nformat_name=mp3\\nduration=1.0\\n'");
  auto working_folder = fs::current_path();
  fs::current_path(test.root());
  EXPECT_EQ(probe_media(test.app(), "-song.mp3").duration_ms, 1000);
  fs::current_path(working_folder);
  EXPECT_EQ(read_file(test.app_folder() / kToolsFolder / "ffprobe.args"),
            "-protocol_whitelist\nfile\n-format_whitelist\naac,flac,matroska,mov,mp3,ogg,wav\n-v\nerror\n"
            "-select_streams\na\n-show_entries\nstream=codec_type:format=format_name,duration\n"
            "-of\ndefault=noprint_wrappers=1\n" +
                (test.root() / "-song.mp3").string() + "\n");
}

TEST_F(Tools, MeasuresRealMediaWithTheInstalledFfprobe) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  testing::make_tone(test.root() / "tone.wav", "wav", 440, 2.0);
  auto probe = probe_media(test.app(), test.root() / "tone.wav");
  EXPECT_EQ(probe.verdict, MediaProbe::Verdict::audio);
  EXPECT_EQ(probe.duration_ms, 2000);
  nubrel::testing::set_environment("PATH", (test.root() / "empty").string());
  EXPECT_EQ(probe_media(test.app(), test.root() / "tone.wav").verdict, MediaProbe::Verdict::unknown)
      << "no ffprobe anywhere";
}

TEST_F(Tools, TheRealFfprobeAcceptsTheAudioFormatsAndRefusesWhatReadsOtherFiles) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  using Verdict = MediaProbe::Verdict;
  TestApp test;
  struct Case {
    std::string name;
    std::string muxer;  // of a real tone
    Verdict verdict;
  };
  const Case tones[] = {
      {"tone.aac", "adts", Verdict::audio},       {"tone.flac", "flac", Verdict::audio},
      {"tone.m4a", "ipod", Verdict::audio},       {"tone.mp4", "mp4", Verdict::audio},
      {"tone.mka", "matroska", Verdict::audio},   {"tone.webm", "webm", Verdict::audio},
      {"tone.mp3", "mp3", Verdict::audio},        {"tone.ogg", "ogg", Verdict::audio},
      {"tone.opus", "opus", Verdict::audio},      {"tone.wav", "wav", Verdict::audio},
      {"wave-inside.mp3", "wav", Verdict::audio}, {"transport-stream.mp3", "mpegts", Verdict::refused},
  };
  for (const auto& c : tones) {
    SCOPED_TRACE(c.name);
    testing::make_tone(test.root() / c.name, c.muxer);
    auto probe = probe_media(test.app(), test.root() / c.name);
    EXPECT_EQ(probe.verdict, c.verdict);
    EXPECT_EQ(probe.duration_ms.has_value(), c.verdict == Verdict::audio);
  }

  const auto other = test.root() / "private" / "other.mp3";
  fs::create_directories(other.parent_path());
  testing::make_tone(other, "mp3");
  write_file(test.root() / "text.mp3", "not audio at all");
  auto refused = testing::write_media_naming(other);
  refused.push_back(test.root() / "text.mp3");
  for (const auto& file : refused) {
    SCOPED_TRACE(file.filename());
    auto probe = probe_media(test.app(), file);
    EXPECT_EQ(probe.verdict, Verdict::refused);
    EXPECT_EQ(probe.duration_ms, std::nullopt);
  }
}

}  // namespace
}  // namespace nubrel::radio
