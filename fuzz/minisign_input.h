// minisign files travel as base64 of the whole file text: each input is tried as it comes, and as
// a file text to be encoded, so the line reader behind the decoder is reached as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "base/base64.h"

namespace nubrel::fuzz {

inline std::string base64_of(std::string_view text) {
  return nubrel::encode_base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

template <class Check>
void check_encoded_and_plain(const std::uint8_t* data, std::size_t size, Check check) {
  const auto text = text_of(data, size);
  check(text);
  check(base64_of(text));
}

}  // namespace nubrel::fuzz
