// The one way this client's radio transport starts: stop whatever ran, record the new
// playback, obtain the radio session credential for the revision and spawn the playback runner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "radio/radio_context.h"
#include "radio/records.h"

namespace nubrel::radio {

inline constexpr char kSessionCredentialPath[] = "/api/v1/radio/session-credential";

struct RadioCredential {
  std::string url;
  std::string token;
  float max_volume = 1.0f;  // 0..2
};

// `url` and `token` must be texts and the room's address wss://, or ws:// to a loopback host;
// else errc::invalid_response. A `max_volume` that is no number caps at 1.
Result<RadioCredential> read_radio_credential(const Json& reply);

// With `control_lock` held by the caller; takes `transport_lock` itself. Nothing changes when
// the same media already runs at the same revision. Fails with errc::organization_required or the
// media path's code (the runtime is then idle), or the credential request's code or
// errc::invalid_response (the runtime stays active with the new playback, for the poller to retry).
Task<Status> radio_session_credential(std::shared_ptr<RadioContext> context, RadioMedia media,
                                      std::int64_t position_ms, std::int64_t revision);

}  // namespace nubrel::radio
