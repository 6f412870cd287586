// A file-name pattern for one extension that matches it in any letter case: both GTK's filters
// and the portal's globs compare case by case, and "SONG.MP3" is as much an mp3 as "song.mp3".
#pragma once

#include <string>
#include <string_view>

namespace nubrel::platform::dialogs::detail {

// "mp3" gives "*.[mM][pP]3"; what is no ASCII letter stays as it is.
inline std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      pattern += c;
      continue;
    }
    const char lower = static_cast<char>(c | 0x20);
    pattern += {'[', lower, static_cast<char>(lower - 'a' + 'A'), ']'};
  }
  return pattern;
}

}  // namespace nubrel::platform::dialogs::detail
