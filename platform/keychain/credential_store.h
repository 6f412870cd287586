// The operating system's store of secrets, one text secret per (service, user) entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::platform::keychain {

struct CredentialKey {
  std::string service;
  std::string user;
};

// Calls block for a short while (a round trip to the store); run them on the blocking pool.
// Every failure is "secure_storage_unavailable", except a read of an empty entry: "no_entry".
// Secrets never reach a log.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // Whether secrets can be written now: the store runs and its default collection is unlocked.
  virtual Status open() = 0;
  virtual Result<std::string> read(const CredentialKey& key) = 0;
  virtual Status write(const CredentialKey& key, std::string_view secret) = 0;
  virtual Status remove(const CredentialKey& key) = 0;
};

// The system's store: on Linux the desktop's Secret Service over D-Bus, on Windows the Credential
// Manager (a generic credential per entry, its target "<user>.<service>", its secret at most
// 2,560 bytes of UTF-8). There is no fallback to a plain file.
std::unique_ptr<CredentialStore> make_system_credential_store();

}  // namespace nubrel::platform::keychain
