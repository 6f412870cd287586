#include "service/session_store.h"

#include <cstdio>

#include "base/build_info.h"

namespace nubrel::service {

const platform::keychain::CredentialKey kSessionEntry{kAppIdentifier, "discord-session"};

Status secure_storage_entry(platform::keychain::CredentialStore& store) {
  if (!store.open().ok()) return error(errc::secure_storage_unavailable);
  return {};
}

Status session_store(platform::keychain::CredentialStore& store, const Session& session) {
  NUBREL_TRY_STATUS(secure_storage_entry(store));
  if (!store.write(kSessionEntry, session_json(session)).ok()) {
    return error(errc::secure_storage_unavailable);
  }
  return {};
}

std::optional<Session> read_stored_session(platform::keychain::CredentialStore& store) {
  auto text = store.read(kSessionEntry);
  if (!text.ok()) return std::nullopt;
  auto session = read_session(*text);
  if (!session.ok()) return std::nullopt;
  return std::move(session).value();
}

void delete_stored_session(platform::keychain::CredentialStore& store) { (void)store.remove(kSessionEntry); }

bool keep_session(ServiceState& state, const Session& session) {
  const bool kept = session_store(state.store, session).ok();
  state.session_in_memory_only = !kept;
  if (kept || state.told_session_not_kept.exchange(true)) return kept;
  std::fputs("No Secret Service keyring can keep the session: signed in for this run only.\n", stderr);
  std::fflush(stderr);
  state.hooks.session_not_kept();
  return kept;
}

}  // namespace nubrel::service
