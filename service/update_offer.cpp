#include "service/update_offer.h"

#include "base/json.h"
#include "service/answer_text.h"

namespace nubrel::service {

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
