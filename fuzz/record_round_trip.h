// The rule every record reader keeps: a text it accepts writes back, in each of the three forms,
// to something it reads to the same record.
#pragma once

#include <cmath>
#include <string_view>

#include "base/json_codec.h"
#include "fuzz/fuzz_check.h"

namespace nubrel::fuzz {

template <class R>
Result<R> read_record_text(std::string_view text) {
  NUBREL_TRY(auto json, parse_json_text(text));
  return from_json_value<R>(json);
}

template <class R>
void check_written_forms_read_back(const R& record) {
  for (Layout layout : {Layout::compact, Layout::indented}) {
    auto again = read_record_text<R>(to_json_text(record, layout));
    NUBREL_FUZZ_CHECK(again.ok());
    NUBREL_FUZZ_CHECK(*again == record);
  }
  auto from_value = from_json_value<R>(to_json_value(record));
  NUBREL_FUZZ_CHECK(from_value.ok());
  NUBREL_FUZZ_CHECK(*from_value == record);
}

// A float the reader took beyond its 32-bit range is infinite, which no text can hold: such a
// record is exempt, and `finite` says which records are not.
template <class R>
void check_record_round_trip(std::string_view text, bool (*finite)(const R&) = nullptr) {
  auto record = read_record_text<R>(text);
  if (!record.ok() || (finite != nullptr && !finite(*record))) return;
  check_written_forms_read_back(*record);
}

template <class... Floats>
bool all_finite(Floats... values) {
  return (std::isfinite(values) && ...);
}

}  // namespace nubrel::fuzz
