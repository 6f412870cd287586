#include "audio-engine/session/voice_reconcile.h"

#include <algorithm>
#include <optional>
#include <set>

#include "audio-engine/detail/mixer.h"
#include "audio-engine/session/network_reading.h"
#include "audio-engine/session/room_connection.h"
#include "audio-engine/session/semantic_version.h"
#include "base/error_codes.h"
#include "base/page_names.h"
#include "service/answer_text.h"
#include "service/api_request.h"

namespace nubrel::audio_engine::session {
namespace {

// Ids are compared as UUIDs: a service that writes them in capitals names the same network.
bool listed_by_id(const std::vector<NetworkRecord>& joined, const Uuid& id) {
  return std::any_of(joined.begin(), joined.end(), [&](const NetworkRecord& network) { return network.id == id; });
}

Task<void> leave_networks_no_longer_joined(ReconcileState& state, const std::shared_ptr<VoiceRoomEngine>& voice,
                                           const std::vector<NetworkRecord>& joined) {
  // Whatever state a room is in, dead or still connecting, it goes with its network.
  std::set<Uuid> held;
  state.account.voice_permissions.with([&](const auto& permissions) {
    for (const auto& [network, rights] : permissions) held.insert(network);
  });
  for (const Uuid& network : networks_with_rooms(*voice)) held.insert(network);
  for (const Uuid& network : held) {
    if (listed_by_id(joined, network)) continue;
    co_await leave_network_room(voice, network);
    state.account.voice_permissions.with([&](auto& permissions) { permissions.erase(network); });
    state.ptt_latch.release_network(network);
  }
}

// Whether the service demands a newer client than this one.
Task<Result<bool>> client_too_old(ReconcileState& state) {
  NUBREL_CO_TRY(Json answer, co_await service::api_request(state.service, "GET", "/api/v1/version", std::nullopt));
  const auto minimum_text = service::text_member(answer, "minimum_client_version");
  if (!minimum_text) co_return error(errc::invalid_response);
  const auto minimum = parse_semantic_version(*minimum_text);
  const auto client = parse_semantic_version(state.client_version);
  if (!minimum || !client) co_return error(errc::invalid_response);
  co_return compare_precedence(*minimum, *client) > 0;
}

struct RoomCredential {
  std::string url;
  std::string token;
};

Task<Result<RoomCredential>> room_credential(ReconcileState& state, const settings::Preferences& preferences,
                                             const Uuid& network) {
  std::string path;
  Json body = Json::object();
  if (preferences.open_nubrel_token) {
    path = "/api/v1/open-nubrel/" + *preferences.open_nubrel_token + "/credential";
    body["network_id"] = uuid_text(network);
  } else {
    path = "/api/v1/networks/" + uuid_text(network) + "/session-credential";
  }
  NUBREL_CO_TRY(Json answer, co_await service::api_request(state.service, "POST", std::move(path), std::move(body)));
  auto url = service::text_member(answer, "url");
  auto token = service::text_member(answer, "token");
  if (!url || !token) co_return error(errc::invalid_response);
  co_return RoomCredential{std::move(*url), std::move(*token)};
}

// A room that could not be opened shows on its network's voice state and as a "voice-error";
// without its rights stored, the next reconcile tries again.
void note_room_outcome(ReconcileState& state, const Uuid& network, service::VoicePermission rights,
                       const Status& opened) {
  if (opened.ok()) {
    state.account.voice_permissions.with([&](auto& permissions) { permissions[network] = rights; });
    return;
  }
  state.account.voice_permissions.with([&](auto& permissions) { permissions.erase(network); });
  state.events.emit(page_event::voice_error, Json(errc::voice_connection_failed).dump());
}

Task<Status> reconcile_network(ReconcileState& state, const std::shared_ptr<VoiceRoomEngine>& voice,
                               const settings::Preferences& preferences, const NetworkRecord& network, bool too_old) {
  const auto id = network.id;
  if (!id) co_return error(errc::invalid_response);
  const service::VoicePermission rights{network.rx, network.tx};
  const auto stored = state.account.voice_permissions.with([&](const auto& permissions) -> std::optional<service::VoicePermission> {
    const auto found = permissions.find(*id);
    if (found == permissions.end()) return std::nullopt;
    return found->second;
  });
  if (stored == rights) {
    voice->engine->apply_bus_settings(*id, network_bus_settings(state.prefs.copy(), network));
    co_return Status{};
  }
  if (!stored && too_old) co_return Status{};
  // The running attempt's outcome decides; a later reconcile follows it up.
  if (room_attempt_running(*voice, *id)) co_return Status{};
  state.ptt_latch.release_network(*id);
  NUBREL_CO_TRY(RoomCredential credential, co_await room_credential(state, preferences, *id));
  RoomPlan plan{*id, std::move(credential.url), std::move(credential.token), rights.tx,
                [&prefs = state.prefs, network] { return network_bus_settings(prefs.copy(), network); },
                [&state, network = *id, rights](const Status& opened) { note_room_outcome(state, network, rights, opened); }};
  (void)start_room_attempt(voice, std::move(plan));
  co_return Status{};
}

bool same_choice(const settings::Preferences& a, const settings::Preferences& b) {
  return a.organization == b.organization && a.operation == b.operation && a.open_nubrel_token == b.open_nubrel_token;
}

}  // namespace

Task<Status> connect_voice(ReconcileState& state, std::shared_ptr<VoiceRoomEngine> voice,
                           settings::Preferences preferences, service::NetworkList networks) {
  const std::vector<NetworkRecord> joined = select_joined_networks(preferences, networks.records);
  co_await leave_networks_no_longer_joined(state, voice, joined);

  NUBREL_CO_TRY(const bool too_old, co_await client_too_old(state));
  state.events.emit(page_event::minimum_version, too_old ? "true" : "false");

  for (const NetworkRecord& network : joined) {
    NUBREL_CO_TRY_STATUS(co_await reconcile_network(state, voice, preferences, network, too_old));
  }

  state.prefs.with([&](const settings::Preferences& live) {
    const auto target = same_choice(live, preferences) ? voice_activation_target(live, joined) : std::nullopt;
    voice->engine->set_voice_activation_network(target ? TransmitTarget::to(*target) : TransmitTarget::none());
  });
  state.account.joined_networks.replace(joined);
  const std::string written = Json(networks.written).dump();
  state.account.networks.replace(std::move(networks.written));
  state.events.emit(page_event::networks_updated, written);
  co_return Status{};
}

void apply_network_settings(VoiceRoomEngine& voice, const settings::Preferences& preferences,
                            const std::vector<NetworkRecord>& joined) {
  GuardedMixer& mixer = *voice.engine->mixer();
  for (const NetworkRecord& network : joined) {
    const auto id = network.id;
    if (!id) continue;
    const settings::BusSettings bus = network_bus_settings(preferences, network);
    std::lock_guard lock(mixer.lock);
    if (mixer.mixer.bus_settings(*id)) mixer.mixer.set_bus_settings(*id, bus);
  }
}

}  // namespace nubrel::audio_engine::session
