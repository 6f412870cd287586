// A credential store in memory, for the failures a real keyring cannot be made to show.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain/credential_store.h"

namespace nubrel::service::testing {

class MemoryCredentialStore final : public platform::keychain::CredentialStore {
 public:
  Status open() override {
    std::lock_guard lock(mutex_);
    return available_ ? Status() : Status(error("secure_storage_unavailable"));
  }
  Result<std::string> read(const platform::keychain::CredentialKey& key) override {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find({key.service, key.user});
    if (found == secrets_.end()) return error("no_entry");
    return found->second;
  }
  Status write(const platform::keychain::CredentialKey& key, std::string_view secret) override {
    std::lock_guard lock(mutex_);
    if (!available_ || refuse_writes_) return error("secure_storage_unavailable");
    secrets_[{key.service, key.user}] = std::string(secret);
    return {};
  }
  Status remove(const platform::keychain::CredentialKey& key) override {
    std::lock_guard lock(mutex_);
    secrets_.erase({key.service, key.user});
    return {};
  }

  void set_available(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
  }
  void refuse_writes(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_writes_ = refuse;
  }
  std::optional<std::string> secret(const platform::keychain::CredentialKey& key) {
    auto found = read(key);
    if (!found.ok()) return std::nullopt;
    return std::move(found).value();
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> secrets_;
  bool available_ = true;
  bool refuse_writes_ = false;
};

}  // namespace nubrel::service::testing
