#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/json.h"
#include "radio/media/youtube_context.h"

namespace nubrel::radio::media {
namespace {

bool is_lower_hex_digest(const std::string& digest) {
  return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The digest is compared byte for byte, so a mistyped constant would refuse every download.
TEST(PinnedYtDlpRelease, CarriesAWellFormedDigestForEachProgramAndPicksThisMachinesOwn) {
  auto release = pinned_yt_dlp_release();
  auto manifest = parse_json_text(release.manifest);
  ASSERT_TRUE(manifest.ok());
  EXPECT_EQ((*manifest)["version"], "2026.08.19");
  EXPECT_EQ((*manifest)["repository"], release.repository);
  const auto& assets = (*manifest)["assets"];
  ASSERT_EQ(assets.size(), 3u);
  for (const char* asset : {"yt-dlp.exe", "yt-dlp_linux", "yt-dlp_linux_aarch64"}) {
    ASSERT_TRUE(assets.contains(asset)) << asset;
    EXPECT_TRUE(is_lower_hex_digest(assets[asset].get<std::string>())) << asset;
  }
  EXPECT_NE(assets["yt-dlp.exe"], assets["yt-dlp_linux"]);
  EXPECT_NE(assets["yt-dlp_linux"], assets["yt-dlp_linux_aarch64"]);
#if defined(_WIN32)
  EXPECT_EQ(release.asset, "yt-dlp.exe");
#elif defined(__x86_64__)
  EXPECT_EQ(release.asset, "yt-dlp_linux");
#elif defined(__aarch64__)
  EXPECT_EQ(release.asset, "yt-dlp_linux_aarch64");
#endif
}

}  // namespace
}  // namespace nubrel::radio::media
