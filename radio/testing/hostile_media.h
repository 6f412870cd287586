// Media files a hostile member could send: each is named as audio but makes a demuxer open
// another local file, which would then be probed or played in its place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"

namespace nubrel::radio::testing {

struct HostileMedia {
  std::string name;
  std::string content;
};

// `other` is an absolute path; the relative forms name it from its own folder.
inline std::vector<HostileMedia> media_naming(const std::filesystem::path& other) {
  const std::string relative = other.filename().string();
  return {
      {"hls.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + other.string() + "\n#EXT-X-ENDLIST\n"},
      {"relative-hls.m4a", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + relative + "\n#EXT-X-ENDLIST\n"},
      {"ffconcat.mp3", "ffconcat version 1.0\nfile " + relative + "\n"},
      {"ffconcat.wav", "ffconcat version 1.0\nfile '" + other.string() + "'\n"},
      {"playlist.ogg", other.string() + "\n"},
  };
}

// Writes each of them beside `other` and answers their paths.
inline std::vector<std::filesystem::path> write_media_naming(const std::filesystem::path& other) {
  std::vector<std::filesystem::path> written;
  for (const auto& media : media_naming(other)) {
    written.push_back(other.parent_path() / media.name);
    nubrel::testing::write_file(written.back(), media.content);
  }
  return written;
}

}  // namespace nubrel::radio::testing
