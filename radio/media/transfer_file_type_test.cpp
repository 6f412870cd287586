#include "radio/media/transfer_file_type.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "base/error_codes.h"

namespace nubrel::radio::media {
namespace {

using namespace std::string_literals;

TEST(AudioKindOfHead, FollowsTheFirstBytes) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"ID3\x04", "mp3"},
      {"\xFF\xF1", "aac"},
      {"\xFF\xF9rest", "aac"},
      {"\xFF\xFB\x90", "mp3"},
      {"\xFF\xE0", "mp3"},
      {"\xFF\xDF..", std::nullopt},
      {"fLaC", "flac"},
      {"OggS\0\x02"s, "ogg"},
      {"RIFF\x24\0\0\0WAVE"s, "wav"},
      {"RIFF\x24\0\0\0AVI "s, std::nullopt},
      {"\x1A\x45\xDF\xA3", "webm"},
      {"\0\0\0\x20" "ftypM4A "s, "m4a"},
      {"\0\0\0\x20" "ftyp"s, std::nullopt},
      {"ID", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [head, kind] : cases) EXPECT_EQ(audio_kind_of_head(head), kind) << ::testing::PrintToString(head);
}

TEST(CheckTransferFile, TakesTheNamesExtensionElseTheContents) {
  nubrel::testing::TempFolder folder;
  const auto ogg = folder / "transfer.part";
  nubrel::testing::write_file(ogg, "OggS\0\x02 more"s);
  const auto unknown = folder / "short.part";
  nubrel::testing::write_file(unknown, "abc");
  struct Case {
    std::filesystem::path file;
    std::string filename;
    std::string expected;  // an extension, or the code
  };
  for (const auto& c : std::vector<Case>{{folder / "absent", "Mix.final.MP3", "mp3"},
                                          {ogg, "voice-note", "ogg"},
                                          {ogg, "clip.xyz", "ogg"},
                                          {ogg, "shared-audio.bin", "ogg"},
                                          {unknown, "clip.xyz", std::string(errc::radio_unsupported_format)},
                                          {folder / "absent", "clip.xyz", std::string(errc::radio_transfer_unavailable)}}) {
    auto checked = check_transfer_file(c.file, c.filename);
    EXPECT_EQ(checked.ok() ? *checked : checked.error().text(), c.expected) << c.filename;
  }
}

}  // namespace
}  // namespace nubrel::radio::media
