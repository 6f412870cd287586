#include "service/organizations.h"
#include "base/page_names.h"

#include <string>

#include "service/api_request.h"
#include "service/invitation_link.h"
#include "service/network_records.h"
#include "service/organization_grant.h"
#include "settings/preferences_store.h"

namespace nubrel::service {

namespace {

using boost::asio::awaitable;

std::string compact_preferences(const settings::Preferences& preferences) {
  std::string text;
  preferences_to_json_text(preferences, Layout::compact, text);
  return text;
}

bool names_organization(Guarded<settings::Preferences>& prefs, const std::optional<Uuid>& expected) {
  return prefs.with(
      [&](const settings::Preferences& live) { return live.organization == expected; });
}

void clear_transmit_targets(AccountState& state) {
  state.transmit.set_voice_activation_network(std::nullopt);
  state.transmit.set_ptt_target(std::nullopt);
}

awaitable<Status> give_up(AccountState& state, const ErrorCode& code, const Uuid& organization) {
  auto cleared = co_await apply_organization_state(state, code.text(), organization);
  if (!cleared.ok()) co_return cleared.error();
  co_return code;
}

// The service's word that the invitation is over, or a stored token that is no invitation code:
// nothing a later refresh could mend.
bool ends_open_space(std::string_view code) {
  return is_access_code(code) || code == errc::open_nubrel_expired || code == errc::open_nubrel_space_invalid ||
         code == errc::invalid_invitation;
}

awaitable<Status> refresh_open_space(AccountState& state, const settings::Preferences& snapshot) {
  const std::string& token = *snapshot.open_nubrel_token;
  Result<Json> answer = error(errc::invalid_invitation);
  if (is_open_space_code(token)) {
    answer = co_await api_request(state.service, "GET", "/api/v1/open-nubrel/" + token, std::nullopt);
  }
  if (!answer.ok()) {
    clear_transmit_targets(state);
    // A passing failure keeps the invitation for the next refresh.
    if (!ends_open_space(answer.error().text())) co_return answer.error();
    // The space's organisation is expected, so that the clearing ends the space it belongs to.
    auto cleared = co_await apply_organization_state(state, std::nullopt, snapshot.organization);
    if (!cleared.ok()) co_return cleared.error();
    co_return answer.error();
  }
  Json networks = parse_networks(*answer);
  std::string name = kOpenSpaceNamePrefix;
  if (answer->is_object()) {
    auto found = answer->find("name");
    if (found != answer->end() && found->is_string()) name += found->get<std::string>();
  }
  state.account.organization_name.replace(std::move(name));
  NUBREL_CO_TRY(NetworkList list, read_network_list(networks));
  co_return co_await state.voice.connect_voice(snapshot, std::move(list));
}

awaitable<Status> refresh_organization(AccountState& state, const settings::Preferences& snapshot) {
  const Uuid organization = *snapshot.organization;
  auto listed = co_await api_request(state.service, "GET", "/api/v1/me/organizations", std::nullopt);
  if (!listed.ok()) {
    if (is_access_code(listed.error().text())) co_return co_await give_up(state, listed.error(), organization);
    co_return listed.error();
  }
  auto grant = read_organization_grant(*listed, organization);
  if (!grant.ok()) {
    if (is_access_code(grant.error().text())) co_return co_await give_up(state, grant.error(), organization);
    co_return grant.error();
  }
  if (grant->name) state.account.organization_name.replace(std::move(*grant->name));
  if (grant->display_name) state.account.user_name.replace(std::move(*grant->display_name));

  auto networks = co_await api_request(state.service, 
      "GET", "/api/v1/me/networks?organization_id=" + uuid_text(organization), std::nullopt);
  if (!networks.ok()) {
    if (is_access_code(networks.error().text())) co_return co_await give_up(state, networks.error(), organization);
    co_return networks.error();
  }
  NUBREL_CO_TRY(NetworkList list, read_network_list(*networks));
  co_return co_await state.voice.connect_voice(snapshot, std::move(list));
}

bool earlier_choice_left(AccountState& state, const settings::Preferences& snapshot) {
  return snapshot.operation || snapshot.active_network || !state.account.organization_name.copy().empty() ||
         state.account.voice_permissions.with([](auto& map) { return !map.empty(); }) ||
         state.account.joined_networks.with([](auto& list) { return !list.empty(); }) ||
         state.account.networks.with([](auto& list) { return !list.empty(); }) ||
         state.radio.current_broadcast_media().has_value() || state.radio.is_radio_transport_running();
}

}  // namespace

bool is_access_code(std::string_view code) {
  return code == errc::permission_denied || code == errc::subscription_required || code == errc::client_access_required;
}

awaitable<Status> refresh_organizations(AccountState& state) {
  auto held = co_await state.account.refresh_lock.lock();
  const settings::Preferences snapshot = state.prefs.copy();
  if (snapshot.open_nubrel_token) co_return co_await refresh_open_space(state, snapshot);
  if (snapshot.organization) co_return co_await refresh_organization(state, snapshot);
  if (earlier_choice_left(state, snapshot)) {
    co_return co_await apply_organization_state(state, std::nullopt, std::nullopt);
  }
  co_return Status{};
}

awaitable<Status> apply_organization_state(AccountState& state, std::optional<std::string> code,
                                           std::optional<Uuid> expected) {
  if (!names_organization(state.prefs, expected)) co_return Status{};
  co_await state.voice.disconnect_voice();
  co_await state.radio.reset_radio_transport();
  state.account.voice_permissions.replace({});
  state.account.joined_networks.replace({});
  state.account.networks.replace({});
  state.ptt_latch.clear_ptt_latch();
  clear_transmit_targets(state);

  std::optional<Uuid> given_up;
  auto cleared = state.prefs.with([&](settings::Preferences& live) -> std::optional<settings::Preferences> {
    if (live.organization != expected) return std::nullopt;
    given_up = live.organization;
    live.organization.reset();
    live.operation.reset();
    live.active_network.reset();
    live.open_nubrel_token.reset();
    return live;
  });
  if (!cleared) co_return Status{};

  state.events.emit(page_event::preferences_updated, compact_preferences(*cleared));
  state.account.organization_name.replace({});
  state.account.speakers.replace({});
  state.events.emit(page_event::networks_updated, "[]");
  state.events.emit(page_event::ptt_state, "null");
  state.events.emit(page_event::control_state, "\"OFFLINE\"");
  if (code) {
    const Json denied = {{"code", *code}, {"organization_id", given_up ? Json(uuid_text(*given_up)) : Json(nullptr)}};
    state.events.emit(page_event::organization_access_denied, denied.dump());
  }
  co_return write_preferences(state.prefs);
}

}  // namespace nubrel::service
