#include "base/unicode_text.h"

namespace nubrel {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
  std::size_t length;  // bytes taken: the whole sequence, or the maximal invalid subpart
  bool valid;
};

Sequence next_sequence(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const bool in_range =
        i < s.size() && byte(i) >= (i == 1 ? low : 0x80) && byte(i) <= (i == 1 ? high : 0xBF);
    if (!in_range) return {i, false};
  }
  return {length, true};
}

// Every byte of a maximal invalid subpart is ill-formed on its own too, so replacing each byte
// and replacing each subpart differ only in how many U+FFFD stand for it.
std::string repaired(std::string_view bytes, bool one_per_subpart) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = next_sequence(bytes);
    if (sequence.valid) {
      text.append(bytes.substr(0, sequence.length));
    } else {
      const std::size_t replacements = one_per_subpart ? 1 : sequence.length;
      for (std::size_t i = 0; i < replacements; ++i) text.append(kReplacement);
    }
    bytes.remove_prefix(sequence.length);
  }
  return text;
}

}  // namespace

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string scalars;
  scalars.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
  auto lead = static_cast<unsigned char>(bytes[pos]);
  std::size_t extra;
  char32_t scalar;
  char32_t smallest;
  if (lead < 0x80) {
    scalars.push_back(lead);
    ++pos;
    continue;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, scalar = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, scalar = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, scalar = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - pos <= extra) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    auto byte = static_cast<unsigned char>(bytes[pos + i]);
    if (!is_continuation(byte)) return std::nullopt;
    scalar = (scalar << 6) | (byte & 0x3F);
  }
  if (scalar < smallest || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    return std::nullopt;
  }
  scalars.push_back(scalar);
  pos += extra + 1;
  }
  return scalars;
}

bool is_valid_utf8(std::string_view bytes) { return decode_utf8(bytes).has_value(); }

std::string replace_invalid_utf8(std::string_view bytes) { return repaired(bytes, false); }

std::string replace_invalid_utf8_subparts(std::string_view bytes) { return repaired(bytes, true); }

bool is_control_or_bidi_override(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string strip_controls_and_bidi_overrides(std::string_view text) {
  auto scalars = decode_utf8(replace_invalid_utf8(text)).value_or(std::u32string());
  std::erase_if(scalars, is_control_or_bidi_override);
  return encode_utf8(scalars);
}

std::string cut_to_scalars(std::string_view text, std::size_t limit) {
  std::size_t scalars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
  bool starts_scalar = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
  if (starts_scalar && scalars++ == limit) return std::string(text.substr(0, at));
  }
  return std::string(text);
}

std::string encode_utf8(std::u32string_view scalars) {
  std::string bytes;
  bytes.reserve(scalars.size());
  for (char32_t c : scalars) {
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  }
  return bytes;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
       (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
       c == 0x3000;
}

std::u32string_view trim_unicode_white_space(std::u32string_view scalars) {
  while (!scalars.empty() && is_unicode_white_space(scalars.front())) scalars.remove_prefix(1);
  while (!scalars.empty() && is_unicode_white_space(scalars.back())) scalars.remove_suffix(1);
  return scalars;
}

std::optional<std::string> path_text(const std::filesystem::path& path) {
#ifndef _WIN32
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return std::string(path.native());
#else
  std::u32string scalars;
  const auto& units = path.native();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(units[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
      const char32_t low = static_cast<char16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        scalars += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return std::nullopt;
    scalars += unit;
  }
  return encode_utf8(scalars);
#endif
}

}  // namespace nubrel
