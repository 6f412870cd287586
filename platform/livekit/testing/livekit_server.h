// The local livekit-server that scripts/services.d starts for the tests: its URL and keys come
// from NUBREL_LIVEKIT_URL, NUBREL_LIVEKIT_KEY and NUBREL_LIVEKIT_SECRET.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace nubrel::platform::livekit::testing {

struct LivekitServer {
  std::string url;
  std::string key;
  std::string secret;

  static std::optional<LivekitServer> from_environment();

  std::string join_token(std::string_view identity, std::string_view room, std::string_view name = {}) const;
  // Removes a participant through the server's room service, as an operator would.
  Status remove_participant(std::string_view room, std::string_view identity) const;
  // Mutes every track a participant publishes, as an operator would.
  Status mute_tracks_of(std::string_view room, std::string_view identity) const;
  // The identities the server holds in the room now; none once the server has closed the room.
  Result<std::vector<std::string>> participants(std::string_view room) const;
  // The server's id of each of them: a join that replaces another of the same identity has a new one.
  Result<std::vector<std::string>> participant_sids(std::string_view room) const;
  // Whether the room's identities become `expected` within `limit`.
  bool participants_become(std::string_view room, const std::vector<std::string>& expected,
                           std::chrono::seconds limit) const;

 private:
  // One call of the server's room service; the answer's JSON.
  Result<nlohmann::json> room_service(std::string_view method, std::string_view room, const nlohmann::json& body) const;
  // One member of each participant in the room.
  Result<std::vector<std::string>> participant_members(std::string_view room, const char* key) const;
};

// A room name no other test run uses.
std::string unique_room_name(std::string_view prefix);

}  // namespace nubrel::platform::livekit::testing
