// The pictures of the page that the program embeds: each one is served from the store as the file
// the page's public folder holds, under its own content type; the icon has its size.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "base/testing/temp_folder.h"
#include "ui/asset_resolver.h"
#include "ui/asset_store.h"

namespace nubrel::ui {
namespace {

// Width and height from a PNG's header chunk.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& bytes) {
  const auto read = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return bytes.size() < 24 ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : std::pair{read(16), read(20)};
}

TEST(PagePictures, EveryPictureIsServedAsItsFileWithItsType) {
  AssetStore store(kPageAssets);
  if (!store.get("/assets/favicon.png")) GTEST_SKIP() << "the program embeds the test page: ui/page/dist is not built";
  const struct {
    const char* key;
    const char* content_type;
    std::uint32_t width, height;
  } pictures[] = {
      {"/assets/favicon.png", "image/png", 512, 512},
      {"/assets/favicon-32.png", "image/png", 32, 32},
      {"/assets/nubrel-voice-flow.png", "image/png", 1942, 809},
      {"/assets/nubrel-mark.png", "image/png", 0, 0},
      {"/assets/voice-wave.svg", "image/svg+xml", 0, 0},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.key);
    auto served = resolve_asset(store, "default-src 'self'", picture.key);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->content_type, picture.content_type);
    EXPECT_FALSE(served->content_security_policy);
    EXPECT_EQ(served->body, nubrel::testing::read_file(std::filesystem::path(NUBREL_PAGE_PUBLIC_DIR) / (picture.key + 1)));
    if (picture.width != 0) {
      EXPECT_EQ(png_size(served->body), std::pair(picture.width, picture.height));
    }
  }
}

}  // namespace
}  // namespace nubrel::ui
