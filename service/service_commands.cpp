#include "service/service_commands.h"

#include <optional>
#include <string>

#include "service/api_request.h"
#include "service/invitation_link.h"
#include "service/network_records.h"
#include "service/organizations.h"
#include "settings/preferences_store.h"

namespace nubrel::service {

namespace {

using boost::asio::awaitable;

Result<Json> with_normalised_networks(Json answer) {
  if (!answer.is_object() && !answer.is_null()) return error(errc::invalid_response);
  Json networks = parse_networks(answer);
  answer["networks"] = std::move(networks);
  return answer;
}

std::optional<Uuid> organization_of(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto found = answer.find("organization_id");
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  auto parsed = parse_uuid(found->get_ref<const std::string&>());
  return parsed.ok() ? std::optional<Uuid>(*parsed) : std::nullopt;
}

awaitable<Result<Json>> open_space_answer(AccountState& state, const std::string& code) {
  co_return co_await api_request(state.service, "GET", "/api/v1/open-nubrel/" + code, std::nullopt);
}

}  // namespace

awaitable<Result<Json>> api_command(AccountState& state, std::string path, std::string method,
                                    std::optional<Json> body) {
  auto answer = co_await api_request(state.service, std::move(method), std::move(path), std::move(body));
  co_return answer;
}

awaitable<Result<Json>> synchronize_command(AccountState& state) {
  auto refreshed = co_await refresh_organizations(state);
  if (!refreshed.ok()) co_return refreshed.error();
  co_return Json(nullptr);
}

awaitable<Result<Json>> open_nubrel_space_command(AccountState& state) {
  const auto token = state.prefs.with([](const settings::Preferences& live) { return live.open_nubrel_token; });
  if (!token || !is_open_space_code(*token)) co_return error(errc::invalid_invitation);
  auto answer = co_await open_space_answer(state, *token);
  if (!answer.ok()) co_return answer.error();
  co_return with_normalised_networks(std::move(*answer));
}

awaitable<Result<Json>> open_nubrel_enter_command(AccountState& state, std::string link) {
  NUBREL_CO_TRY(auto code, parse_invitation_link(link));
  auto answer = co_await open_space_answer(state, code);
  if (!answer.ok()) co_return answer.error();
  auto cleared = co_await apply_organization_state(state, std::nullopt, std::nullopt);
  if (!cleared.ok()) co_return cleared.error();
  const auto organization = organization_of(*answer);
  settings::PreferencesEdit edit;
  edit.change = [&](settings::Preferences& live) {
    live.open_nubrel_token = code;
    live.organization = organization;
  };
  NUBREL_CO_TRY_STATUS(write_preferences(state.prefs, edit));
  auto refreshed = co_await refresh_organizations(state);
  if (!refreshed.ok()) co_return refreshed.error();
  co_return with_normalised_networks(std::move(*answer));
}

}  // namespace nubrel::service
