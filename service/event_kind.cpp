#include "service/event_kind.h"

#include <array>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "base/json.h"
#include "service/answer_text.h"

namespace nubrel::service {

namespace {

constexpr std::array<std::string_view, 7> kOrganizationPrefixes = {
    "network_", "operation_", "membership_", "participant_", "manager_", "group_", "discord_roles_"};

}  // namespace

EventRefreshes classify_event_kind(std::string_view kind, std::optional<std::string_view> change_kind) {
  if (kind == "state.resync") return {true, true};
  if (kind == "state.changed" && !change_kind) return {true, true};
  const std::string_view subject = change_kind ? *change_kind : kind;
  if (subject == "network_update" || subject == "resource_delete") return {true, true};
  if (subject == "emergency" || subject.starts_with("open_nubrel_")) return {true, false};
  for (auto prefix : kOrganizationPrefixes) {
    if (subject.starts_with(prefix)) return {true, false};
  }
  if (subject.starts_with("radio_")) return {false, true};
  return {};
}

EventRefreshes refreshes_for_frame(std::string_view text) {
  auto frame = parse_json_text(text);
  if (!frame.ok() || !frame->is_object()) return {};
  const auto change_kind = text_member(*frame, "change_kind");
  return classify_event_kind(text_member(*frame, "kind").value_or(std::string()),
                             change_kind ? std::optional<std::string_view>(*change_kind) : std::nullopt);
}

Result<std::string> events_url(std::string_view api_base_url) {
  const std::string text = std::string(api_base_url) + "/api/v1/events";
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) return error(errc::invalid_request);
  boost::urls::url url(*parsed);
  url.set_scheme(url.scheme() == "https" ? "wss" : "ws");
  return std::string(url.buffer());
}

}  // namespace nubrel::service
