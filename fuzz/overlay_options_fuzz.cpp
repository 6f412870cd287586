#include "fuzz/kept_forms.h"
#include "fuzz/record_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto options = nubrel::fuzz::read_record_text<nubrel::settings::OverlayOptions>(nubrel::fuzz::text_of(data, size));
  if (options.ok()) nubrel::fuzz::check_written_forms_read_back(nubrel::fuzz::as_kept(*options));
  return 0;
}
