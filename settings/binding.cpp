#include "settings/binding.h"

#include "input-engine/key_names.h"

namespace nubrel::settings {

const JsonRecordTable<Binding>& json_record_table(JsonTag<Binding>) {
  static const JsonRecordTable<Binding> table(
      "Binding", Binding{},
      {
          json_required("device", &Binding::device),
          json_required("code", &Binding::code),
          json_required("action", &Binding::action),
          json_field("modifiers", &Binding::modifiers),
          json_field("modifier_names", &Binding::modifier_names),
          json_field("shortcut", &Binding::shortcut),
          json_field("device_name", &Binding::device_name),
          json_field("key_name", &Binding::key_name),
      });
  return table;
}

void refresh_binding_texts(Binding& binding) {
  binding.modifier_names = input_engine::key_names_of(binding.modifiers);
  if (!binding.shortcut) binding.shortcut = input_engine::shortcut_text(binding.modifiers, binding.code);
}

}  // namespace nubrel::settings
