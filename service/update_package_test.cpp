#include "service/update_package.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "service/testing/update_signer.h"
#include "service/update_signature.h"

namespace nubrel::service {
namespace {

using nubrel::testing::TempFolder;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(UpdateSignature, GoodSignaturesVerifyAndAnyChangeIsRefused) {
  nubrel::service::testing::UpdateSigner signer;
  auto key = parse_update_public_key(signer.public_key());
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(signer.public_key().size(), 152u);
  const auto package = bytes_of("the package");

  EXPECT_TRUE(verify_update_signature(*key, package, signer.sign(package)).ok());
  EXPECT_TRUE(verify_update_signature(*key, package, signer.sign(package, false)).ok());

  nubrel::service::testing::UpdateSigner stranger;
  auto changed = package;
  changed.back() ^= 1;
  const std::string refused[] = {
      signer.sign(changed),      // bad: signed other bytes
      stranger.sign(package),    // wrong key
      "",                        // empty
      "bm90IGEgc2lnbmF0dXJl",    // base64 of prose
      "%%%not base64%%%",
  };
  for (const auto& signature : refused) {
    EXPECT_EQ(verify_update_signature(*key, package, signature).error(), "invalid_signature") << signature;
  }
}

TEST(UpdateSignature, TamperedTrustedCommentIsRefused) {
  nubrel::service::testing::UpdateSigner signer;
  auto key = parse_update_public_key(signer.public_key());
  const auto package = bytes_of("the package");
  auto file = decode_base64(signer.sign(package));
  std::string text(file->begin(), file->end());
  text.replace(text.find("file:"), 5, "FILE:");
  EXPECT_EQ(verify_update_signature(*key, package, encode_base64(bytes_of(text))).error(),
            "invalid_signature");
}

TEST(UpdateSignature, PublicKeyMustBeAMinisignKeyFile) {
  for (std::string_view encoded : {"", "AAAA", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldR"}) {
    EXPECT_EQ(parse_update_public_key(encoded).error(), "invalid_public_key") << encoded;
  }
}

TEST(UpdatePackage, OnlyTheNewestDebianPackageIsKeptForTheInstaller) {
  nubrel::testing::TempFolder folder;
  const auto kept_folder = folder / "updates";
  std::filesystem::create_directories(kept_folder);
  nubrel::testing::write_file(kept_folder / "nubrel_0.5.4.deb", "older");
  const auto package = bytes_of("!<arch>\ndebian-binary   1765843200  0     0     100644  4         `\n2.0\n");

  auto kept = keep_debian_package(kept_folder, "0.5.6", package);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept, kept_folder / "nubrel_0.5.6.deb");
  EXPECT_EQ(nubrel::testing::read_file(*kept), std::string(package.begin(), package.end()));
  EXPECT_FALSE(std::filesystem::exists(kept_folder / "nubrel_0.5.4.deb"));

  auto strange = keep_debian_package(kept_folder, "../../0.5.7", package);
  ASSERT_TRUE(strange.ok());
  EXPECT_EQ(strange->parent_path(), kept_folder) << "a version names no other folder";

  const auto zip = nubrel::service::testing::make_zip(folder.path(), "nubrel", "#!new executable");
  EXPECT_EQ(keep_debian_package(kept_folder, "0.5.8", zip).error(), "invalid_package");
  EXPECT_FALSE(std::filesystem::exists(kept_folder / "nubrel_0.5.8.deb"));
}

}  // namespace
}  // namespace nubrel::service
