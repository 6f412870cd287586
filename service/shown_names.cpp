#include "service/shown_names.h"

#include <string_view>

#include "base/unicode_text.h"

namespace nubrel::service {

namespace {

bool names_something_shown(std::string_view key) {
  for (std::string_view kind : {"name", "title", "filename"}) {
    if (key == kind) return true;
    if (key.size() > kind.size() && key.ends_with(kind) && key[key.size() - kind.size() - 1] == '_') return true;
  }
  return false;
}

}  // namespace

void strip_controls_from_names(Json& answer) {
  if (answer.is_array()) {
    for (auto& element : answer) strip_controls_from_names(element);
    return;
  }
  if (!answer.is_object()) return;
  for (auto& [key, value] : answer.items()) {
    if (value.is_string() && names_something_shown(key)) {
      value = strip_controls_and_bidi_overrides(value.get_ref<const std::string&>());
    } else {
      strip_controls_from_names(value);
    }
  }
}

}  // namespace nubrel::service
