#include <windows.h>
// wincred.h needs windows.h first.
#include <gtest/gtest.h>
#include <wincred.h>

#include <string>

#include "platform/keychain/credential_store.h"

namespace nubrel::platform::keychain {
namespace {

// Where the entry lies is what finds it again after an update, and the store's limit on the
// secret is the caller's to know.
TEST(CredentialManagerStore, AnEntryIsALocalGenericCredentialOfUserDotServiceHoldingUtf8) {
  auto store = make_system_credential_store();
  ASSERT_TRUE(store->open().ok());
  const CredentialKey key{"com.nubrel.test", "layout"};
  ASSERT_TRUE(store->write(key, "caf\xc3\xa9").ok());

  PCREDENTIALW credential = nullptr;
  ASSERT_TRUE(CredReadW(L"layout.com.nubrel.test", CRED_TYPE_GENERIC, 0, &credential));
  EXPECT_EQ(std::wstring(credential->UserName), L"layout");
  EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(credential->CredentialBlob),
                        credential->CredentialBlobSize),
            "caf\xc3\xa9");
  CredFree(credential);

  EXPECT_TRUE(store->write(key, std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE, 'x')).ok());
  auto refused = store->write(key, std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, 'y'));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "secure_storage_unavailable");
  EXPECT_EQ(store->read(key).value_or("?"), std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE, 'x'));
  EXPECT_TRUE(store->remove(key).ok());
}

}  // namespace
}  // namespace nubrel::platform::keychain
