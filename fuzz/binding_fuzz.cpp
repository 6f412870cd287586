#include "fuzz/record_round_trip.h"
#include "settings/binding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nubrel::fuzz::check_record_round_trip<nubrel::settings::Binding>(nubrel::fuzz::text_of(data, size));
  return 0;
}
