#include "radio/tools.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <limits>

#include "platform/process/testing/script.h"
#include "radio/testing/media.h"
#include "radio/testing/test_app.h"

namespace nubrel::radio {
namespace {

namespace fs = std::filesystem;
using nubrel::testing::read_file;
using platform::process::testing::write_script;
using testing::TestApp;

class Tools : public ::testing::Test {
 protected:
  void SetUp() override { saved_path_ = std::getenv("PATH"); }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // A fake ffprobe in the managed tools folder, which the lookup finds first.
  fs::path fake_ffprobe(const TestApp& test, std::string_view body) {
    return write_script(test.app_folder() / kToolsFolder / "ffprobe", body);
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
      {true, true, true, true, "app/tools/yt-dlp"},
      {false, true, true, true, "program/tools/yt-dlp"},
      {false, false, true, true, "program/yt-dlp"},
      {false, false, false, true, "bin/yt-dlp"},
      {false, false, false, false, "yt-dlp"},
  };
  for (const auto& c : cases) {
    TestApp test;
    if (c.managed) write_script(test.app_folder() / kToolsFolder / "yt-dlp", "exit 0");
    if (c.program_tools) write_script(test.root() / "program" / kToolsFolder / "yt-dlp", "exit 0");
    if (c.program) write_script(test.root() / "program" / "yt-dlp", "exit 0");
    if (c.on_path) write_script(test.root() / "bin" / "yt-dlp", "exit 0");
    ::setenv("PATH", ("relative:" + (test.root() / "bin").string()).c_str(), 1);
    auto found = resolve_tool_path(test.app(), "yt-dlp");
    EXPECT_EQ(found, c.found == "yt-dlp" ? fs::path("yt-dlp") : test.root() / c.found);
  }
}

TEST_F(Tools, TheManagedPathMakesTheToolsFolderOnly) {
  TestApp test;
  auto managed = managed_tool_path(test.app(), "yt-dlp");
  ASSERT_TRUE(managed.ok());
  EXPECT_EQ(*managed, test.app_folder() / kToolsFolder / "yt-dlp");
  EXPECT_TRUE(fs::is_directory(test.app_folder() / kToolsFolder));
  EXPECT_FALSE(fs::exists(*managed));

  RadioApp nowhere([] { return Result<fs::path>(error("config_unavailable")); }, std::nullopt);
  auto refused = managed_tool_path(nowhere, "yt-dlp");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), errc::radio_storage_unavailable);
}

TEST_F(Tools, ReadsTheDurationThatFfprobePrints) {
  struct Case {
    std::string_view script;
    std::optional<std::int64_t> duration_ms;
  };
  const Case cases[] = {
      {"echo 183.458000", 183'458},
      {"echo 0.062500", 63},
      {"printf '  12.5 \\r\\n'", 12'500},
      {"echo 0.000000", std::nullopt},
      {"echo N/A", std::nullopt},
      {"echo -3.0", std::nullopt},
      {"echo inf", std::nullopt},
      {"echo 1e3", 1'000'000},
      {"echo 9223372036854776", std::numeric_limits<std::int64_t>::max()},
      {"echo 9223372036854778", std::nullopt},
      {"echo 5.0; exit 1", std::nullopt},
      {"echo 5.0; kill -9 $$", std::nullopt},
      {"exit 0", std::nullopt},
  };
  for (const auto& c : cases) {
    TestApp test;
    fake_ffprobe(test, c.script);
    EXPECT_EQ(probe_duration_ms(std::nullopt, test.app(), test.root() / "song.mp3"), c.duration_ms)
        << c.script;
  }
}

TEST_F(Tools, PassesTheMediaAsAnAbsoluteFileAndStartsNothingForAKnownDuration) {
  TestApp test;
  fake_ffprobe(test, "printf '%s\\n' \"$@\" > \"$0.args\"; echo 1.0");
  auto working_folder = fs::current_path();
  fs::current_path(test.root());
  EXPECT_EQ(probe_duration_ms(std::nullopt, test.app(), "-song.mp3"), 1000);
  fs::current_path(working_folder);
  EXPECT_EQ(read_file(test.app_folder() / kToolsFolder / "ffprobe.args"),
            "-v\nerror\n-protocol_whitelist\nfile,crypto,data\n-show_entries\nformat=duration\n"
            "-of\ndefault=noprint_wrappers=1:nokey=1\n" +
                (test.root() / "-song.mp3").string() + "\n");

  fs::remove(test.app_folder() / kToolsFolder / "ffprobe.args");
  for (std::int64_t known : {0, -5, 42}) {
    EXPECT_EQ(probe_duration_ms(known, test.app(), "song.mp3"), known);
  }
  EXPECT_FALSE(fs::exists(test.app_folder() / kToolsFolder / "ffprobe.args"));
}

TEST_F(Tools, MeasuresRealMediaWithTheInstalledFfprobe) {
  TestApp test;
  testing::make_tone(test.root() / "tone.wav", "wav", 440, 2.0);
  EXPECT_EQ(probe_duration_ms(std::nullopt, test.app(), test.root() / "tone.wav"), 2000);
  ::setenv("PATH", (test.root() / "empty").c_str(), 1);
  EXPECT_EQ(probe_duration_ms(std::nullopt, test.app(), test.root() / "tone.wav"), std::nullopt)
      << "no ffprobe anywhere";
}

}  // namespace
}  // namespace nubrel::radio
