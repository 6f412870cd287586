#include "platform/keychain/credential_store.h"

#include <gtest/gtest.h>

namespace nubrel::platform::keychain {
namespace {

// Runs against the keyring daemon that the test command starts on the session bus.
TEST(SecretServiceStore, WritesReadsReplacesAndRemovesAnEntry) {
  auto store = make_secret_service_store();
  ASSERT_TRUE(store->open().ok()) << "no unlocked Secret Service on the session bus";
  const CredentialKey key{"com.nubrel.test", "round-trip"};
  const CredentialKey other{"com.nubrel.test", "other-user"};

  ASSERT_TRUE(store->write(key, R"({"access_token":"a","refresh_token":"r"})").ok());
  ASSERT_TRUE(store->write(other, "kept").ok());
  EXPECT_EQ(store->read(key).value_or("?"), R"({"access_token":"a","refresh_token":"r"})");

  ASSERT_TRUE(store->write(key, "second").ok());
  EXPECT_EQ(store->read(key).value_or("?"), "second");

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
