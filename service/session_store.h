// The session in the credential store: service "com.nubrel.app", user "discord-session".
#pragma once

#include <optional>

#include "platform/keychain/credential_store.h"
#include "service/service_state.h"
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

// Keeps a session for later starts where the credential store can take it. Without a store (no
// Secret Service keyring, a headless session) the session serves this run from memory, which is
// said once a run on standard error and to the page. Never fails; tells whether the store keeps it.
bool keep_session(ServiceState& state, const Session& session);

}  // namespace nubrel::service
