#include "app/command_records.h"
#include "fuzz/kept_forms.h"
#include "fuzz/record_round_trip.h"
#include "settings/preferences_store.h"

namespace {

// The stored file: what it reads to is normalised and saved again at start, so that must read back
// whole.
void check_file_form(std::string_view bytes) {
  auto stored = nubrel::settings::parse_preferences_text(bytes);
  if (!stored) return;
  nubrel::settings::normalize_loaded_preferences(*stored);
  for (auto layout : {nubrel::Layout::indented, nubrel::Layout::compact}) {
    std::string text;
    nubrel::settings::preferences_to_json_text(*stored, layout, text);
    auto again = nubrel::settings::parse_preferences_text(text);
    NUBREL_FUZZ_CHECK(again.has_value());
    NUBREL_FUZZ_CHECK(*again == *stored);
  }
}

// The page's `value` argument; a record with a non-finite float is refused before it is saved.
void check_argument_form(std::string_view text) {
  auto json = nubrel::parse_json_text(text);
  if (!json.ok()) return;
  auto argument = nubrel::read_command_args<nubrel::app::PreferencesArgs>(
      "save_preferences", nubrel::Result<nubrel::Json>(nubrel::Json{{"value", *json}}));
  if (!argument.ok() || !nubrel::settings::has_only_finite_floats(argument->value)) return;
  nubrel::fuzz::check_written_forms_read_back(nubrel::fuzz::as_kept(argument->value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  check_file_form(text);
  check_argument_form(text);
  return 0;
}
