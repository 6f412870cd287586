#include "radio/library_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/files/atomic_file.h"
#include "platform/files/testing/file_link.h"
#include "platform/files/testing/spoiled_file.h"
#include "radio/testing/test_app.h"

namespace nubrel::radio {
namespace {

namespace fs = std::filesystem;
using nubrel::testing::read_file;
using nubrel::testing::write_file;
using testing::TestApp;
using platform::files::FileStep;
using platform::files::inject_file_fault_for_testing;

RadioMedia media(std::string title, std::string local_path = "/nowhere") {
  RadioMedia record;
  record.id = random_uuid();
  record.title = std::move(title);
  record.source_type = "LOCAL_FILE";
  record.local_path = std::move(local_path);
  record.file_size = 1;
  record.sha256 = std::string(64, 'a');
  record.created_at = "2024-05-01T12:30:05+00:00";
  return record;
}

RadioLibrary library_of(std::initializer_list<std::string> titles) {
  RadioLibrary library;
  for (const auto& title : titles) library.media.push_back(media(title));
  return library;
}

// A valid document of exactly `size` bytes: the library, then spaces.
std::string padded_text(const RadioLibrary& library, std::size_t size) {
  auto text = radio_library_to_pretty_json(library);
  text.resize(size, ' ');
  return text;
}

std::string outcome(const Result<RadioLibrary>& loaded) {
  if (!loaded.ok()) return loaded.error().text();
  std::string titles;
  for (const auto& m : loaded->media) titles += m.title;
  return titles.empty() ? "empty" : titles;
}

TEST(LibraryStore, LoadsWithoutAnyFileAsAnEmptyLibraryAndMakesTheFolders) {
  TestApp test;
  EXPECT_EQ(outcome(load_radio_library(test.app())), "empty");
  EXPECT_TRUE(fs::is_directory(test.media()));
  EXPECT_TRUE(fs::is_directory(test.radio() / kDownloadsFolder));
  EXPECT_FALSE(fs::exists(test.library_file()));

  RadioApp nowhere([] { return Result<fs::path>(error("config_unavailable")); }, std::nullopt);
  EXPECT_EQ(outcome(load_radio_library(nowhere)), errc::radio_storage_unavailable);
}

TEST(LibraryStore, FallsBackToTheBackupAndReportsOnlyItsOutcome) {
  const std::string valid_a = radio_library_to_pretty_json(library_of({"A"}));
  const std::string valid_b = radio_library_to_pretty_json(library_of({"B"}));
  const std::string at_limit = padded_text(library_of({"A"}), kLibraryFileLimit);
  const std::string past_limit = padded_text(library_of({"A"}), kLibraryFileLimit + 1);
  const std::string corrupt = "{\"media\": [";
  struct Case {
    std::optional<std::string> main;
    std::optional<std::string> backup;
    std::string_view expected;
  };
  const Case cases[] = {
      {std::nullopt, valid_b, "B"},
      {valid_a, valid_b, "A"},
      {at_limit, std::nullopt, "A"},
      // Only the backup's outcome is reported once the main file fails.
      {past_limit, std::nullopt, errc::radio_library_unavailable},
      {past_limit, past_limit, errc::radio_library_invalid},
      {past_limit, valid_b, "B"},
      {corrupt, std::nullopt, errc::radio_library_unavailable},
      {corrupt, valid_b, "B"},
      {corrupt, corrupt, errc::radio_library_invalid},
      {"\xEF\xBB\xBF" + valid_a, std::nullopt, errc::radio_library_unavailable},
  };
  for (const auto& c : cases) {
    TestApp test;
    ASSERT_TRUE(radio_storage_dir(test.app()).ok());
    if (c.main) write_file(test.library_file(), *c.main);
    if (c.backup) write_file(test.backup_file(), *c.backup);
    EXPECT_EQ(outcome(load_radio_library(test.app())), c.expected)
        << (c.main ? c.main->substr(0, 40) : "no main") << " / "
        << (c.backup ? c.backup->substr(0, 40) : "no backup");
    if (c.main) {
      EXPECT_EQ(read_file(test.library_file()), *c.main) << "a load repairs nothing";
    }
  }
}

TEST(LibraryStore, TakesNoFifoOrFolderForTheLibraryFile) {
  using platform::files::testing::Spoil;
  TestApp test;
  ASSERT_TRUE(radio_storage_dir(test.app()).ok());
  for (const auto& spoiled : platform::files::testing::spoiled_files()) {
    if (spoiled.spoil == Spoil::oversized) continue;
    platform::files::testing::spoil_file(test.library_file(), spoiled.spoil, kLibraryFileLimit);
    EXPECT_EQ(outcome(load_radio_library(test.app())), errc::radio_library_unavailable) << spoiled.name;
  }
  platform::files::testing::spoil_file(test.library_file(), Spoil::folder, kLibraryFileLimit);
  write_file(test.backup_file(), radio_library_to_pretty_json(library_of({"B"})));
  EXPECT_EQ(outcome(load_radio_library(test.app())), "B");
}

TEST(LibraryStore, SaveCopiesOnlyAMainFileThatLoadsOverTheBackup) {
  const std::string valid_a = radio_library_to_pretty_json(library_of({"A"}));
  const std::string valid_b = radio_library_to_pretty_json(library_of({"B"}));
  struct Case {
    std::optional<std::string> main;
    std::string backup_after;
  };
  const Case cases[] = {
      {valid_a, valid_a},
      {std::nullopt, valid_b},
      {"{\"media\": [", valid_b},
      {padded_text(library_of({"A"}), kLibraryFileLimit + 1), valid_b},
  };
  for (const auto& c : cases) {
    TestApp test;
    ASSERT_TRUE(radio_storage_dir(test.app()).ok());
    if (c.main) write_file(test.library_file(), *c.main);
    write_file(test.backup_file(), valid_b);
    test.seed(library_of({"C"}));
    EXPECT_EQ(read_file(test.library_file()), radio_library_to_pretty_json(test.stored()));
    EXPECT_EQ(outcome(load_radio_library(test.app())), "C");
    EXPECT_EQ(read_file(test.backup_file()), c.backup_after)
        << (c.main ? c.main->substr(0, 20) : "no main");
  }
}

TEST(LibraryStore, SaveRefusesATextPastTheLimitAndTouchesNoFile) {
  TestApp test;
  test.seed(library_of({"before"}));
  auto before = read_file(test.library_file());
  RadioLibrary big = library_of({""});
  auto base_size = radio_library_to_pretty_json(big).size();
  for (std::size_t size : {kLibraryFileLimit, kLibraryFileLimit + 1}) {
    big.media[0].title.assign(size - base_size, 'x');
    ASSERT_EQ(radio_library_to_pretty_json(big).size(), size);
    auto saved = with_library_lock(test.app().library_lock(), [&](const LibraryLock::Guard& held) {
      return save_radio_library(test.app(), held, big);
    });
    if (size == kLibraryFileLimit) {
      EXPECT_TRUE(saved.ok());
      EXPECT_EQ(test.stored(), big);
      test.seed(library_of({"before"}));
      before = read_file(test.library_file());
    } else {
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), errc::radio_library_invalid);
      EXPECT_EQ(read_file(test.library_file()), before);
    }
  }
}

TEST(LibraryStore, AFailedSaveLeavesTheLibraryFileAsItWasAndNoTemporaryFile) {
  for (FileStep step : {FileStep::create, FileStep::write, FileStep::flush, FileStep::rename}) {
    TestApp test;
    test.seed(library_of({"kept"}));
    auto before = read_file(test.library_file());
    inject_file_fault_for_testing(step);
    auto saved = with_library_lock(test.app().library_lock(), [&](const LibraryLock::Guard& held) {
      return save_radio_library(test.app(), held, library_of({"lost"}));
    });
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(saved.ok()) << static_cast<int>(step);
    EXPECT_EQ(saved.error(), errc::radio_library_unavailable);
    EXPECT_EQ(read_file(test.library_file()), before);
    for (const auto& entry : fs::directory_iterator(test.radio())) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
  }
}

TEST(LibraryStore, MediaPathsLeadOnlyToRegularFilesInsideTheMediaFolder) {
  TestApp test;
  ASSERT_TRUE(radio_storage_dir(test.app()).ok());
  write_file(test.media() / "song.mp3", "x");
  write_file(test.root() / "outside.mp3", "x");
  fs::create_directories(test.radio() / "media2");
  write_file(test.radio() / "media2" / "song.mp3", "x");
  fs::create_directory(test.media() / "folder.mp3");
  using platform::files::testing::make_file_link;
  const bool links = platform::files::testing::system_makes_file_links();
  if (links) {
    ASSERT_TRUE(make_file_link(test.root() / "outside.mp3", test.media() / "out.mp3"));
    ASSERT_TRUE(make_file_link(test.media() / "song.mp3", test.media() / "alias.mp3"));
  }
  write_file(test.radio() / kLibraryFile, "{}");

  auto canonical_song = fs::canonical(test.media() / "song.mp3");
  struct Case {
    fs::path local_path;
    std::optional<fs::path> resolved;
    bool through_link = false;
  };
  const Case cases[] = {
      {test.media() / "song.mp3", canonical_song},
      {test.media() / "." / "song.mp3", canonical_song},
      {test.media() / "alias.mp3", canonical_song, true},
      {test.media() / "out.mp3", std::nullopt, true},
      {test.radio() / "media2" / "song.mp3", std::nullopt},
      {test.media() / ".." / kLibraryFile, std::nullopt},
      {test.media() / ".." / "media2" / "song.mp3", std::nullopt},
      {test.media() / "folder.mp3", std::nullopt},
      {test.media(), std::nullopt},
      {test.media() / "missing.mp3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.through_link && !links) continue;
    auto path = radio_media_path(test.app(), c.local_path.string());
    if (c.resolved) {
      ASSERT_TRUE(path.ok()) << c.local_path;
      EXPECT_EQ(*path, *c.resolved);
    } else {
      ASSERT_FALSE(path.ok()) << c.local_path;
      EXPECT_EQ(path.error(), errc::radio_file_unavailable) << c.local_path;
    }
  }
  if (!links) GTEST_SKIP() << platform::files::testing::kNoFileLinks;
}

TEST(LibraryStore, RemovingAMediaDropsItEverywhereAndDeletesOnlyAFileInTheMediaFolder) {
  TestApp test;
  ASSERT_TRUE(radio_storage_dir(test.app()).ok());
  write_file(test.media() / "inside.mp3", "x");
  fs::permissions(test.media() / "inside.mp3", fs::perms::owner_read);
  write_file(test.root() / "outside.mp3", "x");
  RadioLibrary library{{media("inside", (test.media() / "inside.mp3").string()),
                        media("outside", (test.root() / "outside.mp3").string()), media("kept")},
                       {}};
  const Uuid inside = library.media[0].id;
  const Uuid outside = library.media[1].id;
  const Uuid kept = library.media[2].id;
  library.playlists = {{random_uuid(), "twice", {inside, kept, inside}, false},
                       {random_uuid(), "only", {inside}, true}};
  test.seed(library);

  ASSERT_TRUE(remove_radio_media(test.app(), inside).ok());
  EXPECT_FALSE(fs::exists(test.media() / "inside.mp3")) << "read-only files go too";
  auto stored = test.stored();
  ASSERT_EQ(stored.media.size(), 2u);
  EXPECT_EQ(stored.playlists[0].items, std::vector<Uuid>{kept});
  EXPECT_TRUE(stored.playlists[1].items.empty()) << "an emptied playlist stays";

  ASSERT_TRUE(remove_radio_media(test.app(), outside).ok());
  EXPECT_TRUE(fs::exists(test.root() / "outside.mp3"));
  EXPECT_EQ(test.stored().media.size(), 1u);

  auto missing = remove_radio_media(test.app(), outside);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), errc::radio_media_not_found);
}

TEST(LibraryStore, PlaylistNamesAreTrimmedAndLimitedAsPassed) {
  struct Case {
    std::string name;
    std::optional<std::string> stored;
  };
  std::string e_acute_120;
  for (int i = 0; i < 120; ++i) e_acute_120 += "\u00e9";
  const Case cases[] = {
      {std::string(120, 'n'), std::string(120, 'n')},
      {std::string(121, 'n'), std::nullopt},
      {std::string(119, 'n') + "  ", std::nullopt},
      {"  Evening\u3000", "Evening"},
      {e_acute_120, e_acute_120},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"bad \xC3(", std::nullopt},
  };
  for (const auto& c : cases) {
    TestApp test;
    auto saved = save_radio_playlist(test.app(), std::nullopt, c.name, {}, std::nullopt);
    if (c.stored) {
      ASSERT_TRUE(saved.ok()) << c.name;
      EXPECT_EQ(saved->name, *c.stored);
      EXPECT_EQ(test.stored().playlists, std::vector<RadioPlaylist>{*saved});
    } else {
      ASSERT_FALSE(saved.ok()) << c.name;
      EXPECT_EQ(saved.error(), errc::invalid_name);
      EXPECT_FALSE(fs::exists(test.library_file()));
    }
  }
}

TEST(LibraryStore, SavingAPlaylistReplacesInPlaceKeepsRepeatAndChecksItems) {
  TestApp test;
  RadioLibrary library = library_of({"one", "two"});
  const Uuid one = library.media[0].id;
  const Uuid two = library.media[1].id;
  test.seed(library);

  auto first = save_radio_playlist(test.app(), std::nullopt, "first", {one}, true);
  auto second = save_radio_playlist(test.app(), std::nullopt, "second", {}, std::nullopt);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->id, second->id);
  EXPECT_FALSE(second->repeat) << "a new playlist does not repeat unless asked";

  auto renamed =
      save_radio_playlist(test.app(), first->id, "renamed", {two, one, two}, std::nullopt);
  ASSERT_TRUE(renamed.ok());
  EXPECT_TRUE(renamed->repeat) << "kept from the stored playlist";
  auto stored = test.stored().playlists;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], (RadioPlaylist{first->id, "renamed", {two, one, two}, true}));
  EXPECT_EQ(stored[1].name, "second");

  Uuid own = random_uuid();
  auto chosen = save_radio_playlist(test.app(), own, "own id", {}, false);
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(chosen->id, own);

  auto before = read_file(test.library_file());
  auto unknown = save_radio_playlist(test.app(), first->id, "x", {one, random_uuid()}, true);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), errc::radio_media_not_found);
  EXPECT_EQ(read_file(test.library_file()), before);
}

TEST(LibraryStore, MediaGainsStayWithinTwelveDecibels) {
  TestApp test;
  test.seed(library_of({"song"}));
  const Uuid id = test.stored().media[0].id;
  struct Case {
    float gain;
    bool accepted;
  };
  const Case cases[] = {
      {12.0f, true},
      {-12.0f, true},
      {0.5f, true},
      {12.001f, false},
      {-12.001f, false},
      {std::numeric_limits<float>::quiet_NaN(), false},
      {std::numeric_limits<float>::infinity(), false},
      {-std::numeric_limits<float>::infinity(), false},
  };
  for (const auto& c : cases) {
    auto updated = set_radio_media_gain(test.app(), id, c.gain);
    ASSERT_EQ(updated.ok(), c.accepted) << c.gain;
    if (c.accepted) {
      EXPECT_EQ(updated->gain_db, c.gain);
      EXPECT_EQ(test.stored().media[0].gain_db, c.gain);
    } else {
      EXPECT_EQ(updated.error(), errc::invalid_preferences);
      EXPECT_NE(test.stored().media[0].gain_db, c.gain);
    }
  }
  auto missing = set_radio_media_gain(test.app(), random_uuid(), 1.0f);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), errc::radio_media_not_found);
}

TEST(LibraryStore, DeletingAPlaylistThatIsNotThereSavesNothing) {
  TestApp test;
  test.seed(library_of({"song"}));
  auto playlist = save_radio_playlist(test.app(), std::nullopt, "p", {}, std::nullopt);
  ASSERT_TRUE(playlist.ok());
  auto main_before = read_file(test.library_file());
  auto backup_before = read_file(test.backup_file());

  auto missing = delete_radio_playlist(test.app(), random_uuid());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), errc::radio_playlist_not_found);
  EXPECT_EQ(read_file(test.library_file()), main_before);
  EXPECT_EQ(read_file(test.backup_file()), backup_before) << "the backup is not refreshed";

  ASSERT_TRUE(delete_radio_playlist(test.app(), playlist->id).ok());
  EXPECT_TRUE(test.stored().playlists.empty());
  EXPECT_EQ(test.stored().media.size(), 1u);
}

}  // namespace
}  // namespace nubrel::radio
