#include "radio/media_import.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "platform/files/testing/spoiled_file.h"
#include "platform/process/testing/process_watch.h"
#include "platform/process/testing/script.h"
#include "radio/library_store.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "radio/testing/hostile_media.h"
#include "radio/testing/media.h"
#include "radio/testing/test_app.h"
#include "radio/tools.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio {
namespace {

namespace fs = std::filesystem;
using nubrel::testing::read_file;
using nubrel::testing::write_file;
using testing::make_tone;
using testing::TestApp;

std::string sha256_of(const fs::path& path) { return file_sha256_hex(path)->sha256; }

// A second name, outside its folder, for the file now at `path`: the file there stays the same
// one for as long as the two names are equivalent.
fs::path witness_of(const fs::path& path, const fs::path& witness) {
  fs::create_hard_link(path, witness);
  return witness;
}

RadioMedia import_ok(const TestApp& test, const fs::path& source,
                     const RadioImportDetails& details = {}, std::string_view type = "LOCAL_FILE") {
  auto media = import_radio_file(test.app(), source, type, details);
  EXPECT_TRUE(media.ok()) << source << ": " << (media.ok() ? "" : media.error().text());
  return media.ok() ? *media : RadioMedia{};
}

TEST(MediaImport, RefusesFilesByKindSizeAndExtensionBeforeTouchingTheLibrary) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  fs::create_directories(test.root() / "in");
  write_file(test.root() / "in" / "empty.mp3", "");
  {
    std::ofstream big(test.root() / "in" / "big.mp3");
  }
  fs::resize_file(test.root() / "in" / "big.mp3", kMaxImportSize + 1);
  make_tone(test.root() / "in" / "song", "wav");
  make_tone(test.root() / "in" / "song.txt", "wav");
  fs::create_directory(test.root() / "in" / "folder.mp3");
  struct Case {
    std::string name;
    std::string_view code;
  };
  std::vector<Case> cases = {
      {"missing.mp3", errc::radio_file_unavailable}, {"folder.mp3", errc::radio_file_unavailable},
      {"empty.mp3", errc::radio_file_too_large},     {"big.mp3", errc::radio_file_too_large},
      {"song", errc::radio_unsupported_format},      {"song.txt", errc::radio_unsupported_format},
  };
  for (const auto& spoiled : platform::files::testing::spoiled_files()) {
    if (spoiled.spoil == platform::files::testing::Spoil::oversized) continue;
    cases.push_back({std::string(spoiled.name) + ".mp3", errc::radio_file_unavailable});
    platform::files::testing::spoil_file(test.root() / "in" / cases.back().name, spoiled.spoil, 0);
  }
  for (const auto& c : cases) {
    auto media = import_radio_file(test.app(), test.root() / "in" / c.name, "LOCAL_FILE", {});
    ASSERT_FALSE(media.ok()) << c.name;
    EXPECT_EQ(media.error(), c.code) << c.name;
  }
  EXPECT_FALSE(fs::exists(test.radio())) << "nothing before the lock touches the library";
}

TEST(MediaImport, CopiesTheFileUnderItsDigestAndRecordsIt) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "Song.MP3", "mp3", 440);
  make_tone(test.root() / "other.m-p-3", "mp3", 550);
  auto before = std::chrono::system_clock::now();
  auto song = import_ok(test, test.root() / "Song.MP3");
  auto digest = *file_sha256_hex(test.root() / "Song.MP3");

  EXPECT_EQ(song.id.version(), Uuid::version_random_number_based);
  EXPECT_EQ(song.title, "Song");
  EXPECT_EQ(song.source_type, "LOCAL_FILE");
  EXPECT_EQ(song.source_url, std::nullopt);
  EXPECT_EQ(song.original_filename, "Song.MP3");
  EXPECT_EQ(song.local_path, (test.media() / (digest.sha256 + ".mp3")).string());
  ASSERT_TRUE(song.duration_ms.has_value()) << "measured by the installed ffprobe";
  EXPECT_NEAR(static_cast<double>(*song.duration_ms), 1000.0, 100.0);
  EXPECT_EQ(song.file_size, digest.size);
  EXPECT_EQ(song.sha256, digest.sha256);
  EXPECT_EQ(song.thumbnail_url, std::nullopt);
  EXPECT_TRUE(std::regex_match(
      song.created_at,
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << song.created_at;
  EXPECT_GE(
      song.created_at.substr(0, 4),
      std::to_string(static_cast<int>(
          std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(before)).year())));
  EXPECT_EQ(song.gain_db, 0.0f);
  EXPECT_EQ(read_file(song.local_path), read_file(test.root() / "Song.MP3"));

  auto other = import_ok(test, test.root() / "other.m-p-3");
  EXPECT_TRUE(other.local_path.ends_with(".mp3"));
  EXPECT_EQ(other.title, "other");
  EXPECT_EQ(test.stored().media, (std::vector<RadioMedia>{song, other}));
}

TEST(MediaImport, TakesTitlesAndNamesFromTheCallersDetails) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    RadioImportDetails details;
    std::string title;
    std::string original_filename;
  };
  const Case cases[] = {
      {{}, "My Tune", "My Tune.ogg"},
      {{.title = "  Real title \t"}, "Real title", "My Tune.ogg"},
      {{.title = " \u3000 "}, "My Tune", "My Tune.ogg"},
      {{.title = std::string(300, 't')}, std::string(240, 't'), "My Tune.ogg"},
      {{.title = "song\u202E3pm.exe", .original_filename = "song\u202E3pm.exe.ogg"}, "song3pm.exe",
       "song3pm.exe.ogg"},
      {{.title = std::string("\x1B[2J\0Tune\u2066", 12)}, "[2JTune", "My Tune.ogg"},
      {{.title = "\u202E\u0007"}, "My Tune", "My Tune.ogg"},
      {{.original_filename = "C:\\dl\\clip?.webm"}, "My Tune", "clip.webm"},
      {{.original_filename = "..."}, "My Tune", "My Tune.ogg"},
  };
  for (const auto& c : cases) {
    TestApp test;
    make_tone(test.root() / "My Tune.ogg", "ogg");
    auto details = c.details;
    details.source_url = "https://example.com/a";
    details.thumbnail_url = "https://example.com/a.jpg";
    details.duration_ms = 1234;
    auto media = import_ok(test, test.root() / "My Tune.ogg", details, "YOUTUBE");
    EXPECT_EQ(media.title, c.title);
    EXPECT_EQ(media.original_filename, c.original_filename);
    EXPECT_EQ(media.source_type, "YOUTUBE");
    EXPECT_EQ(media.source_url, "https://example.com/a");
    EXPECT_EQ(media.thumbnail_url, "https://example.com/a.jpg");
    EXPECT_EQ(media.duration_ms, 1234) << "a known duration is kept";
  }

  TestApp test;
  make_tone(test.root() / "   .wav", "wav");
  auto blank = import_ok(test, test.root() / "   .wav");
  EXPECT_EQ(blank.title, "") << "a blank stem leaves the title empty";
  EXPECT_EQ(blank.original_filename, "wav");
  make_tone(test.root() / "\xff.wav", "wav", 660);
  auto unnamed = import_ok(test, test.root() / "\xff.wav");
  EXPECT_EQ(unnamed.title, "Audio");
  EXPECT_EQ(unnamed.original_filename, "audio.wav");
}

TEST(MediaImport, TheSameContentTwiceGivesTheFirstRecordAndSavesNothing) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "first.flac", "flac");
  fs::copy_file(test.root() / "first.flac", test.root() / "second.flac");
  auto first = import_ok(test, test.root() / "first.flac");
  auto library_before = read_file(test.library_file());
  bool had_backup = fs::exists(test.backup_file());

  auto second = import_ok(test, test.root() / "second.flac",
                          {.source_url = "https://elsewhere", .title = "Another"}, "SHARED");
  EXPECT_EQ(second, first);
  EXPECT_EQ(read_file(test.library_file()), library_before);
  EXPECT_EQ(fs::exists(test.backup_file()), had_backup) << "no save refreshed the backup";
}

TEST(MediaImport, AnExistingRecordWithoutAFileNameGainsOneAndKeepsTheRest) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "named.wav", "wav");
  auto media = import_ok(test, test.root() / "named.wav");
  auto library = test.stored();
  library.media[0].original_filename.clear();
  library.media[0].title = "Kept title";
  library.media[0].gain_db = -4.5f;
  test.seed(library);

  auto again = import_ok(test, test.root() / "named.wav", {.title = "Ignored"}, "YOUTUBE");
  RadioMedia expected = library.media[0];
  expected.original_filename = "named.wav";
  EXPECT_EQ(again, expected);
  EXPECT_EQ(test.stored().media, std::vector<RadioMedia>{expected});
}

TEST(MediaImport, AVanishedFileComesBackUnderTheSameRecord) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "song.opus", "opus");
  auto media = import_ok(test, test.root() / "song.opus");
  ASSERT_TRUE(set_radio_media_gain(test.app(), media.id, 3.0f).ok());
  auto playlist = save_radio_playlist(test.app(), std::nullopt, "p", {media.id}, true);
  ASSERT_TRUE(playlist.ok());
  fs::remove(media.local_path);

  auto restored = import_ok(test, test.root() / "song.opus");
  EXPECT_EQ(restored.id, media.id);
  EXPECT_EQ(restored.gain_db, 3.0f);
  EXPECT_EQ(restored.local_path, media.local_path);
  EXPECT_EQ(read_file(restored.local_path), read_file(test.root() / "song.opus"));
  auto stored = test.stored();
  EXPECT_EQ(stored.media, std::vector<RadioMedia>{restored});
  EXPECT_EQ(stored.playlists, std::vector<RadioPlaylist>{*playlist});

  // A record whose path leads out of the media folder is brought back inside it.
  auto library = stored;
  library.media[0].local_path = (test.root() / "song.opus").string();
  test.seed(library);
  fs::remove(media.local_path);
  auto moved_back = import_ok(test, test.root() / "song.opus");
  EXPECT_EQ(moved_back.local_path, media.local_path);
  EXPECT_TRUE(fs::exists(media.local_path));
}

TEST(MediaImport, AFileAlreadyAtTheTargetServesOnlyWhenItHoldsTheSameContent) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "song.wav", "wav");
  auto target = test.media() / (sha256_of(test.root() / "song.wav") + ".wav");
  ASSERT_TRUE(radio_storage_dir(test.app()).ok());

  write_file(target, "something else entirely");
  auto replaced = import_ok(test, test.root() / "song.wav");
  EXPECT_EQ(replaced.local_path, target.string());
  EXPECT_EQ(read_file(target), read_file(test.root() / "song.wav"));

  // The same content already there is used as it is.
  ASSERT_TRUE(remove_radio_media(test.app(), replaced.id).ok());
  fs::copy_file(test.root() / "song.wav", target);
  const auto already_there = witness_of(target, test.root() / "already-there");
  auto reused = import_ok(test, test.root() / "song.wav");
  EXPECT_TRUE(fs::equivalent(target, already_there)) << "nothing was copied";
  EXPECT_EQ(test.stored().media, std::vector<RadioMedia>{reused});
  for (const auto& entry : fs::directory_iterator(test.media())) {
    EXPECT_EQ(entry.path(), target) << "no temporary copy is left";
  }
}

TEST(MediaImport, AFailedSaveKeepsTheCopyForTheNextImport) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "song.wav", "wav");
  // A library so close to the size limit that one more record cannot be saved.
  RadioLibrary full{{RadioMedia{.id = random_uuid(),
                                .title = "",
                                .source_type = "LOCAL_FILE",
                                .local_path = "/nowhere",
                                .sha256 = "x",
                                .created_at = "c"}},
                    {}};
  full.media[0].title.assign(kLibraryFileLimit - 200 - radio_library_to_pretty_json(full).size(),
                             'x');
  test.seed(full);
  auto before = read_file(test.library_file());

  auto failed = import_radio_file(test.app(), test.root() / "song.wav", "LOCAL_FILE", {});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), errc::radio_library_invalid);
  EXPECT_EQ(read_file(test.library_file()), before);
  auto target = test.media() / (sha256_of(test.root() / "song.wav") + ".wav");
  ASSERT_TRUE(fs::exists(target));

  test.seed({});
  const auto left_behind = witness_of(target, test.root() / "left-behind");
  auto media = import_ok(test, test.root() / "song.wav");
  EXPECT_TRUE(fs::equivalent(target, left_behind)) << "the copy is reused, not made again";
  EXPECT_EQ(media.local_path, target.string());
}

TEST(MediaImport, ConcurrentImportsOfOneContentMakeOneRecord) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "a.mka", "matroska");
  fs::copy_file(test.root() / "a.mka", test.root() / "b.mka");
  Result<RadioMedia> results[2] = {error("unset"), error("unset")};
  {
    auto import = [&](int slot, const char* name) {
      results[slot] = import_radio_file(test.app(), test.root() / name, "LOCAL_FILE", {});
    };
    std::jthread first(import, 0, "a.mka");
    std::jthread second(import, 1, "b.mka");
  }
  ASSERT_TRUE(results[0].ok() && results[1].ok());
  EXPECT_EQ(results[0]->id, results[1]->id);
  EXPECT_EQ(test.stored().media.size(), 1u);
}

// The media folder keeps nothing of a refused file, and the library gains no record.
TEST(MediaImport, RefusesWhatFfprobeFindsNoAcceptedAudioInAndTakesAudioWhateverItsName) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  const auto other = test.root() / "other.mp3";
  make_tone(other, "mp3");
  make_tone(test.root() / "stream.mp3", "mpegts");
  auto refused = testing::write_media_naming(other);
  refused.push_back(test.root() / "stream.mp3");
  for (const auto& file : refused) {
    SCOPED_TRACE(file.filename());
    RadioImportDetails known_length;
    known_length.duration_ms = 1000;
    for (const auto& details : {RadioImportDetails{}, known_length}) {
      auto media = import_radio_file(test.app(), file, "SHARED", details);
      ASSERT_FALSE(media.ok());
      EXPECT_EQ(media.error(), errc::radio_unsupported_format);
    }
  }
  EXPECT_TRUE(!fs::exists(test.media()) || fs::is_empty(test.media()));
  EXPECT_TRUE(test.stored().media.empty());

  make_tone(test.root() / "wave.mp3", "wav");
  EXPECT_EQ(import_ok(test, test.root() / "wave.mp3").duration_ms, 1000);
}

TEST(MediaImport, AnFfprobeThatHangsIsKilledAfterTenSecondsAndTheImportGoesOn) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  TestApp test;
  make_tone(test.root() / "song.wav", "wav");
  platform::process::testing::write_script(test.app_folder() / kToolsFolder / tool_file_name("ffprobe"),
                                           "echo $$ > \"$0.pid\"\nexec sleep 60");
  auto started = std::chrono::steady_clock::now();
  auto media = import_ok(test, test.root() / "song.wav");
  auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(media.duration_ms, std::nullopt);
  EXPECT_EQ(test.stored().media, std::vector<RadioMedia>{media});
  EXPECT_GE(took, kProbeTimeLimit);
  EXPECT_LT(took, std::chrono::seconds(50)) << "killed long before its 60 s";
  int pid = std::stoi(read_file(test.app_folder() / kToolsFolder / "ffprobe.pid"));
  EXPECT_TRUE(platform::process::testing::has_ended(pid)) << "killed and reaped";
}

}  // namespace
}  // namespace nubrel::radio
