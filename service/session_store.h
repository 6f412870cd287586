// The session in the credential store: service "com.nubrel.app", user "discord-session".
#pragma once

#include <optional>

#include "platform/keychain/credential_store.h"
#include "service/session.h"

namespace nubrel::service {

extern const platform::keychain::CredentialKey kSessionEntry;

// These block on the store; tasks call them through the blocking pool.

// "secure_storage_unavailable" when the store cannot take secrets now.
Status secure_storage_entry(platform::keychain::CredentialStore& store);

// Writes the session's JSON text over any earlier one; "secure_storage_unavailable" on failure.
Status session_store(platform::keychain::CredentialStore& store, const Session& session);

// Signed out (nothing) on every failure; a failure deletes nothing.
std::optional<Session> read_stored_session(platform::keychain::CredentialStore& store);

// A failed delete, an empty entry included, is ignored.
void delete_stored_session(platform::keychain::CredentialStore& store);

}  // namespace nubrel::service
