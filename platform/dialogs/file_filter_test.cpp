// The chooser's filter under GTK's own matching, which both the GTK chooser and the portal's
// GTK backend apply to the patterns.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs/detail/any_case_pattern.h"
#include "platform/dialogs/detail/gtk_filter.h"

namespace nubrel::platform::dialogs {
namespace {

bool shows(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

TEST(FileFilter, ShowsEveryAllowedFileInAnyLetterCaseAndNothingElse) {
  GtkFileFilter* filter = detail::gtk_filter_of({"Audio", {"mp3", "m4a", "opus"}});
  g_object_ref_sink(filter);
  for (const char* shown : {"song.mp3", "SONG.MP3", "Song.Mp3", "a.b.M4A", "x.OpUs"}) {
    EXPECT_TRUE(shows(filter, shown)) << shown;
  }
  for (const char* hidden : {"song.mp4", "song.mp3.txt", "mp3", "song.MP", "song.m4a "}) {
    EXPECT_FALSE(shows(filter, hidden)) << hidden;
  }
  g_object_unref(filter);
}

TEST(FileFilter, APatternSpellsEachLetterInBothCases) {
  EXPECT_EQ(detail::any_case_pattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(detail::any_case_pattern("WeBa"), "*.[wW][eE][bB][aA]");
  EXPECT_EQ(detail::any_case_pattern(""), "*.");
}

}  // namespace
}  // namespace nubrel::platform::dialogs
