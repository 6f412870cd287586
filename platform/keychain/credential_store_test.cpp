#include "platform/keychain/credential_store.h"

#include <gtest/gtest.h>

namespace nubrel::platform::keychain {
namespace {

// On Linux against the keyring daemon that the test command starts on the session bus, on
// Windows against the user's Credential Manager.
TEST(CredentialStore, WritesReadsReplacesAndRemovesAnEntry) {
  auto store = make_system_credential_store();
  ASSERT_TRUE(store->open().ok()) << "no store to write to (on Linux: no unlocked Secret Service)";
  const CredentialKey key{"com.nubrel.test", "round-trip"};
  const CredentialKey other{"com.nubrel.test", "other-user"};

  ASSERT_TRUE(store->write(key, R"({"access_token":"a","refresh_token":"r"})").ok());
  ASSERT_TRUE(store->write(other, "kept").ok());
  EXPECT_EQ(store->read(key).value_or("?"), R"({"access_token":"a","refresh_token":"r"})");

  ASSERT_TRUE(store->write(key, "second, caf\xc3\xa9").ok());
  EXPECT_EQ(store->read(key).value_or("?"), "second, caf\xc3\xa9");

  ASSERT_TRUE(store->remove(key).ok());
  auto gone = store->read(key);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "no_entry");
  EXPECT_TRUE(store->remove(key).ok()) << "removing a missing entry is not a failure";
  EXPECT_EQ(store->read(other).value_or("?"), "kept");
  EXPECT_TRUE(store->remove(other).ok());
}

}  // namespace
}  // namespace nubrel::platform::keychain
