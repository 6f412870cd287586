#include "radio/media_files.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "base/error_codes.h"
#include "platform/files/open_file.h"
#include "platform/files/regular_file.h"
#include "platform/files/testing/spoiled_file.h"

namespace nubrel::radio {
namespace {

using nubrel::testing::TempFolder;
using nubrel::testing::write_file;

TEST(MediaFiles, ExtensionsKeepLettersAndDigitsOfTheLastComponent) {
  struct Case {
    std::string_view path;
    std::string_view extension;
  };
  const Case cases[] = {
      {"/music/Song.MP3", "mp3"},
      {"song.m-p-3", "mp3"},
      {"song", "audio"},
      {"song.txt", "txt"},
      {"archive.tar.GZ", "gz"},
      {".mp3", "audio"},
      {"..mp3", "mp3"},
      {"song.", ""},
      {"song.-_-", ""},
      {"/music/..", "audio"},
      {"/", "audio"},
      {"/music/song.flac/", "flac"},
      {"/music/song.ogg/.", "ogg"},
      {"a.ABCDEFGHIJKLMN", "abcdefghij"},
      {"song.mp\xff"
       "3",
       "audio"},
      {"a.b/song", "audio"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    // Windows reads a narrow name in its code page, where every byte is a character.
    if (c.path.find('\xff') != std::string_view::npos) continue;
#endif
    EXPECT_EQ(media_file_extension(c.path), c.extension) << c.path;
  }
#ifdef _WIN32
  EXPECT_EQ(media_file_extension(std::filesystem::path(L"song.mp\xD800" L"3")), "audio") << "an unpaired surrogate";
#endif

  for (auto allowed : kAllowedExtensions) {
    auto format = check_radio_file_format("x." + std::string(allowed));
    ASSERT_TRUE(format.ok()) << allowed;
    EXPECT_EQ(*format, allowed);
  }
  for (std::string_view refused : {"song", "song.txt", "song.", "song.mp3.part", "song.aiff"}) {
    auto format = check_radio_file_format(refused);
    ASSERT_FALSE(format.ok()) << refused;
    EXPECT_EQ(format.error(), errc::radio_unsupported_format);
  }
}

TEST(MediaFiles, CleansFileNames) {
  struct Case {
    std::string text;
    std::optional<std::string> cleaned;
  };
  const Case cases[] = {
      {"C:\\music\\ my:song?.mp3 ", "mysong.mp3"},
      {"/home/me/a<b>c|d\"e*f.ogg", "abcdef.ogg"},
      {"...", std::nullopt},
      {" . song . ", "song"},
      {"tab\tbell\x07"
       "del\x7f"
       "c1\xc2\x85"
       "end",
       "tabbelldelc1end"},
      {"\u3000Caf\u00e9\u00a0", "Caf\u00e9"},
      {"dir/", std::nullopt},
      {"", std::nullopt},
      {"bad\xC3(", std::nullopt},
      {std::string(300, 'x'), std::string(240, 'x')},
      {std::string(239, 'x') + " y", std::string(239, 'x')},
      {std::string(300, '\xE2'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_file_name(c.text), c.cleaned) << c.text;

  std::string long_non_ascii;
  for (int i = 0; i < 300; ++i) long_non_ascii += "\u00e9";
  auto cleaned = clean_file_name(long_non_ascii);
  ASSERT_TRUE(cleaned.has_value());
  EXPECT_EQ(cleaned->size(), 480u) << "240 characters of two bytes each";
}

TEST(MediaFiles, ComposesFileNamesOfAtMost240Characters) {
  EXPECT_EQ(compose_media_filename(std::string(300, 't'), "mp3"), std::string(236, 't') + ".mp3");
  EXPECT_EQ(compose_media_filename("My: Song", "ogg"), "My Song.ogg");
  EXPECT_EQ(compose_media_filename("...", "wav"), "audio.wav");
  EXPECT_EQ(compose_media_filename("x", std::string(239, 'e')), "." + std::string(239, 'e'));
  EXPECT_EQ(compose_media_filename("x", std::string(300, 'e')), "." + std::string(239, 'e'));
}

TEST(MediaFiles, TitlesComeFromTheStemOfTheLastComponent) {
  struct Case {
    std::string_view path;
    std::string_view title;
  };
  const Case cases[] = {
      {"/music/Song.MP3", "Song"}, {"/music/a.b.c", "a.b"},  {"/music/.hidden", ".hidden"},
      {"/music/plain", "plain"},   {"song.", "song"},        {"/", "Audio"},
      {"/music/..", "Audio"},      {"bad\xff.mp3", "Audio"}, {"/music/  .mp3", "  "},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.path.find('\xff') != std::string_view::npos) continue;
#endif
    EXPECT_EQ(title_from_file_stem(c.path), c.title) << c.path;
  }
#ifdef _WIN32
  EXPECT_EQ(title_from_file_stem(std::filesystem::path(L"bad\xD800.mp3")), "Audio") << "an unpaired surrogate";
#endif
}

TEST(MediaFiles, HashesRegularFilesOnly) {
  TempFolder folder;
  write_file(folder / "abc.mp3", "abc");
  write_file(folder / "empty.mp3", "");
  auto abc = file_sha256_hex(folder / "abc.mp3");
  ASSERT_TRUE(abc.ok());
  EXPECT_EQ(*abc,
            (FileDigest{"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", 3}));
  EXPECT_EQ(*file_sha256_hex(folder / "empty.mp3"),
            (FileDigest{"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", 0}));

  std::string big(200'000, 'z');
  write_file(folder / "big.mp3", big);
  auto from = platform::files::open_regular_file(folder / "big.mp3");
  ASSERT_TRUE(from);
  using platform::files::FileAccess;
  auto to = platform::files::create_new_file(folder / "copy.mp3", FileAccess::owner);
  auto copied = copy_with_digest(from->file, to);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, *file_sha256_hex(folder / "big.mp3"));
  EXPECT_EQ(nubrel::testing::read_file(folder / "copy.mp3"), big);

  std::vector<std::filesystem::path> unreadable{folder / "missing.mp3", folder.path()};
  for (const auto& spoiled : platform::files::testing::spoiled_files()) {
    if (spoiled.spoil == platform::files::testing::Spoil::oversized) continue;
    unreadable.push_back(folder / (std::string(spoiled.name) + ".mp3"));
    platform::files::testing::spoil_file(unreadable.back(), spoiled.spoil, 0);
  }
  for (const auto& path : unreadable) {
    auto digest = file_sha256_hex(path);
    ASSERT_FALSE(digest.ok()) << path;
    EXPECT_EQ(digest.error(), errc::radio_file_unavailable);
  }
}

TEST(MediaFiles, FindsTheFirstMediaWithExactlyThatDigest) {
  std::vector<RadioMedia> media(3);
  media[0].sha256 = std::string(64, 'A');
  media[1].sha256 = std::string(64, 'a');
  media[2].sha256 = std::string(64, 'a');
  EXPECT_EQ(find_media_by_sha256(media, std::string(64, 'a')), 1u);
  EXPECT_EQ(find_media_by_sha256(media, std::string(64, 'b')), std::nullopt);
}

}  // namespace
}  // namespace nubrel::radio
