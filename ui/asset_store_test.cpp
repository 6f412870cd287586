#include "ui/asset_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/testing/test_page_assets.h"

namespace nubrel::ui {
namespace {

const std::filesystem::path kPageDir = NUBREL_TEST_PAGE_DIR;

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char text[64] = {};
  EVP_EncodeBlock(text, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(text)) + "'";
}

TEST(AssetStore, EveryFileOfThePageDecodesToItsBytes) {
  AssetStore store(kTestPageAssets);
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kPageDir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key = "/" + entry.path().lexically_relative(kPageDir).generic_string();
    auto decoded = store.get(key);
    ASSERT_TRUE(decoded.has_value()) << key;
    EXPECT_EQ(*decoded, file_bytes(entry.path())) << key;
  }
  EXPECT_EQ(store.iter().size(), files);
  EXPECT_FALSE(store.get("/assets/ICON.png").has_value());
  EXPECT_FALSE(store.get("assets/icon.png").has_value());
}

TEST(AssetStore, HashSourcesAreTheScriptDigestsWithTheDocumentsScriptFirst) {
  AssetStore store(kTestPageAssets);
  auto hashes = store.csp_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0].source, sha256_source(file_bytes(kPageDir / "assets/main.js")));
  EXPECT_EQ(hashes[1].source, sha256_source(file_bytes(kPageDir / "assets/chunk.js")));
  for (const auto& hash : hashes) {
    EXPECT_EQ(hash.kind, CspHashKind::script);
    EXPECT_EQ(hash.source.size(), 53u);
  }
  EXPECT_EQ(store.csp_hashes("/other.html").size(), 2u);
}

TEST(AssetStore, AStreamThatDoesNotDecodeIsAbsent) {
  static constexpr StoredAsset kBroken[] = {{"/truncated", "\x1b\x03\x00"}, {"/garbage", "hello"}};
  AssetStoreData data{kBroken, {}, {}};
  AssetStore store(data);
  EXPECT_FALSE(store.get("/truncated").has_value());
  EXPECT_FALSE(store.get("/garbage").has_value());
}

}  // namespace
}  // namespace nubrel::ui
