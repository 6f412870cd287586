#include "radio/operators.h"

#include "base/json_writer.h"
#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

Result<RadioRegisseur> read_regisseur(const Json& element) {
  if (!element.is_object()) return error(errc::invalid_response);
  RadioRegisseur regisseur;
  auto id = element.find("id");
  auto name = element.find("name");
  if (id == element.end() || name == element.end() || !name->is_string()) return error(errc::invalid_response);
  auto parsed = from_json_value<Uuid>(*id);
  if (!parsed.ok()) return error(errc::invalid_response);
  regisseur.id = *parsed;
  regisseur.name = name->get<std::string>();
  if (auto avatar = element.find("avatar"); avatar != element.end() && !avatar->is_null()) {
    if (!avatar->is_string()) return error(errc::invalid_response);
    regisseur.avatar = avatar->get<std::string>();
  }
  if (auto is_me = element.find("is_me"); is_me != element.end()) {
    if (!is_me->is_boolean()) return error(errc::invalid_response);
    regisseur.is_me = is_me->get<bool>();
  }
  return regisseur;
}

}  // namespace

Result<std::vector<RadioRegisseur>> read_radio_regisseurs(const Json& answer) {
  if (!answer.is_array()) return error(errc::invalid_response);
  std::vector<RadioRegisseur> regisseurs;
  for (const auto& element : answer) {
    NUBREL_TRY(auto regisseur, read_regisseur(element));
    regisseurs.push_back(std::move(regisseur));
  }
  return regisseurs;
}

std::string radio_regisseurs_to_json(const std::vector<RadioRegisseur>& regisseurs) {
  std::string out;
  JsonTextWriter writer(out, Layout::compact);
  writer.begin_array();
  for (const auto& regisseur : regisseurs) {
    writer.begin_object();
    writer.key("id");
    writer.string(uuid_text(regisseur.id));
    writer.key("name");
    writer.string(regisseur.name);
    writer.key("avatar");
    if (regisseur.avatar) {
      writer.string(*regisseur.avatar);
    } else {
      writer.null();
    }
    writer.key("is_me");
    writer.boolean(regisseur.is_me);
    writer.end_object();
  }
  writer.end_array();
  return out;
}

Task<Result<Json>> radio_regisseurs(std::shared_ptr<RadioContext> context) {
  auto organization = selected_organization(*context);
  if (!organization) co_return error(errc::organization_required);
  auto answer = co_await context->api_request(
      "GET", "/api/v1/me/radio/regisseurs?organization_id=" + uuid_text(*organization), std::nullopt);
  if (!answer.ok()) co_return answer.error();
  auto regisseurs = read_radio_regisseurs(*answer);
  if (!regisseurs.ok()) co_return regisseurs.error();
  co_return parse_json_text(radio_regisseurs_to_json(*regisseurs));
}

}  // namespace nubrel::radio
