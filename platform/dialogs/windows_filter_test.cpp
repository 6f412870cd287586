// The chooser's filter under the shell's own pattern matching, which the file dialog applies.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include "platform/dialogs/detail/filter_spec.h"

namespace nubrel::platform::dialogs {
namespace {

bool shows(const std::wstring& spec, const wchar_t* name) {
  return PathMatchSpecExW(name, spec.c_str(), PMSF_MULTIPLE) == S_OK;
}

TEST(FileFilter, ShowsEveryAllowedFileInAnyLetterCaseAndNothingElse) {
  const std::wstring spec = detail::filter_spec({"Audio", {"mp3", "m4a", "opus"}});
  EXPECT_EQ(spec, L"*.mp3;*.m4a;*.opus");
  for (const wchar_t* shown : {L"song.mp3", L"SONG.MP3", L"Song.Mp3", L"a.b.M4A", L"x.OpUs"}) {
    EXPECT_TRUE(shows(spec, shown)) << shown;
  }
  for (const wchar_t* hidden : {L"song.mp4", L"song.mp3.txt", L"mp3", L"song.MP", L"song.m4a "}) {
    EXPECT_FALSE(shows(spec, hidden)) << hidden;
  }
}

}  // namespace
}  // namespace nubrel::platform::dialogs
