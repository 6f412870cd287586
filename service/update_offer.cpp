#include "service/update_offer.h"

#include "base/json.h"

namespace nubrel::service {

namespace {

std::optional<std::string> text_member(const Json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

Result<OfferedUpdate> read_update_offer(std::string_view answer) {
  auto parsed = parse_json_text(answer);
  if (!parsed.ok() || !parsed->is_object()) return error(errc::update_unavailable);
  auto version = text_member(*parsed, "version");
  auto url = text_member(*parsed, "url");
  auto signature = text_member(*parsed, "signature");
  auto package = text_member(*parsed, "package");
  if (!version || !url || !signature || !package) return error(errc::update_unavailable);
  return OfferedUpdate{*version, text_member(*parsed, "body"), *url, *signature, *package};
}

}  // namespace nubrel::service
