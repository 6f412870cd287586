#include <windows.h>
// wincred.h needs windows.h first.
#include <wincred.h>

#include <string>

#include "platform/files/wide_text.h"
#include "platform/keychain/credential_store.h"

namespace nubrel::platform::keychain {
namespace {

// Generic credentials of the Credential Manager never prompt, so no call needs a watchdog.
class CredentialManagerStore final : public CredentialStore {
 public:
  // Written credentials must outlive the logon session, on this machine.
  Status open() override {
    DWORD persists[CRED_TYPE_MAXIMUM] = {};
    if (!CredGetSessionTypes(CRED_TYPE_MAXIMUM, persists)) return unavailable();
    if (persists[CRED_TYPE_GENERIC] < CRED_PERSIST_LOCAL_MACHINE) return unavailable();
    return {};
  }

  Result<std::string> read(const CredentialKey& key) override {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target_of(key).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
      if (GetLastError() == ERROR_NOT_FOUND) return error(errc::no_entry);
      return unavailable();
    }
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                       credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return secret;
  }

  Status write(const CredentialKey& key, std::string_view secret) override {
    if (secret.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) return unavailable();
    std::wstring target = target_of(key);
    std::wstring user = files::wide_from_utf8(key.user);
    std::string blob(secret);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    const bool stored = CredWriteW(&credential, 0);
    SecureZeroMemory(blob.data(), blob.size());
    if (!stored) return unavailable();
    return {};
  }

  Status remove(const CredentialKey& key) override {
    if (CredDeleteW(target_of(key).c_str(), CRED_TYPE_GENERIC, 0) ||
        GetLastError() == ERROR_NOT_FOUND)
      return {};
    return unavailable();
  }

 private:
  static std::wstring target_of(const CredentialKey& key) {
    return files::wide_from_utf8(key.user + "." + key.service);
  }
  static ErrorCode unavailable() { return error(errc::secure_storage_unavailable); }
};

}  // namespace

std::unique_ptr<CredentialStore> make_system_credential_store() {
  return std::make_unique<CredentialManagerStore>();
}

}  // namespace nubrel::platform::keychain
