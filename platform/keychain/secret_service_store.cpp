#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/keychain/credential_store.h"

namespace nubrel::platform::keychain {
namespace {

// A prompt or a stuck daemon would make a call wait for ever; every call is cut off after this.
constexpr auto kCallLimit = std::chrono::seconds(5);

const SecretSchema kSchema = {
    "com.nubrel.app.Credential",
    SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

// A cancellable that cancels itself when the call outlives the limit.
class Watchdog {
 public:
  Watchdog() : cancellable_(g_cancellable_new()), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* cancellable() { return cancellable_; }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, kCallLimit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
  }

  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
};

class SecretServiceStore final : public CredentialStore {
 public:
  Status open() override {
    Watchdog watchdog;
    ErrorHolder failure;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, watchdog.cancellable(), &failure.error);
    if (!service) return unavailable();
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, watchdog.cancellable(), &failure.error);
    g_object_unref(service);
    if (!collection) return unavailable();
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) return unavailable();
    return {};
  }

  Result<std::string> read(const CredentialKey& key) override {
    Watchdog watchdog;
    ErrorHolder failure;
    gchar* secret = secret_password_lookup_sync(&kSchema, watchdog.cancellable(), &failure.error,
                                                "service", key.service.c_str(), "user",
                                                key.user.c_str(), nullptr);
    if (failure.error) return unavailable();
    if (!secret) return error(errc::no_entry);
    std::string text(secret);
    secret_password_free(secret);
    return text;
  }

  Status write(const CredentialKey& key, std::string_view secret) override {
    NUBREL_TRY_STATUS(open());
    Watchdog watchdog;
    ErrorHolder failure;
    const std::string label = key.service + " " + key.user;
    const std::string text(secret);
    const bool stored = secret_password_store_sync(
        &kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), watchdog.cancellable(),
        &failure.error, "service", key.service.c_str(), "user", key.user.c_str(), nullptr);
    if (!stored) return unavailable();
    return {};
  }

  Status remove(const CredentialKey& key) override {
    Watchdog watchdog;
    ErrorHolder failure;
    secret_password_clear_sync(&kSchema, watchdog.cancellable(), &failure.error, "service",
                               key.service.c_str(), "user", key.user.c_str(), nullptr);
    if (failure.error) return unavailable();
    return {};
  }

 private:
  static ErrorCode unavailable() { return error(errc::secure_storage_unavailable); }
};

}  // namespace

std::unique_ptr<CredentialStore> make_system_credential_store() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace nubrel::platform::keychain
