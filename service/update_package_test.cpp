#include "service/update_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/testing/temp_folder.h"
#include "service/testing/update_signer.h"
#include "service/update_signature.h"
#include "service/updater.h"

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

TEST(UpdatePackage, ExtractsTheExecutableEntryOnly) {
  nubrel::testing::TempFolder folder;
  auto good = nubrel::service::testing::make_zip(folder.path(), kUpdateExecutableName, "#!new executable");
  auto extracted = extract_update_executable(good);
  ASSERT_TRUE(extracted.ok());
  EXPECT_EQ(std::string(extracted->begin(), extracted->end()), "#!new executable");

  const std::vector<std::uint8_t> refused[] = {
      nubrel::service::testing::make_zip(folder.path(), "other-name", "x"),
      nubrel::service::testing::make_zip(folder.path(), kUpdateExecutableName, ""),
      bytes_of("not a zip at all"),
      {},
  };
  for (const auto& package : refused) {
    EXPECT_EQ(extract_update_executable(package).error(), "invalid_package");
  }
}

TEST(UpdatePackage, ReplacesTheExecutableAtomicallyAndRunnable) {
  nubrel::testing::TempFolder folder;
  const auto target = folder / "nubrel";
  nubrel::testing::write_file(target, "old");
  const auto before = std::filesystem::directory_iterator(folder.path());
  ASSERT_TRUE(replace_executable(target, bytes_of("new")).ok());
  EXPECT_EQ(nubrel::testing::read_file(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  EXPECT_EQ(replace_executable(folder / "missing-folder" / "nubrel", bytes_of("new")).error(),
            "install_failed");
}

TEST(UpdatePackage, TheRunningExecutableIsTheTestBinary) {
  EXPECT_EQ(running_executable().filename(), "nubrel_service_test");
}

}  // namespace
}  // namespace nubrel::service
