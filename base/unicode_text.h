// Texts as Unicode scalar values: strict UTF-8 decoding, white space as Unicode defines it, and
// lengths counted in scalar values rather than bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nubrel {

// None for anything but well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
std::optional<std::u32string> decode_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

std::string encode_utf8(std::u32string_view scalars);

// A path as UTF-8 text, or none when the system's name is no valid text: bytes that are no
// UTF-8, or UTF-16 with an unpaired surrogate where names are UTF-16.
std::optional<std::string> path_text(const std::filesystem::path& path);

// The White_Space property.
bool is_unicode_white_space(char32_t scalar);

std::u32string_view trim_unicode_white_space(std::u32string_view scalars);

// Each ill-formed byte replaced by U+FFFD; well-formed text comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

// One U+FFFD for each maximal invalid subpart, as the WHATWG decoder gives: what a web page
// reads of the same bytes.
std::string replace_invalid_utf8_subparts(std::string_view bytes);

// Controls (U+0000 to U+001F, U+007F to U+009F) and the bidi embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069), which reorder the text around them.
bool is_control_or_bidi_override(char32_t scalar);

// A name or title from a peer or the service, fit to store and show: each ill-formed byte
// replaced by U+FFFD, every control and bidi override removed.
std::string strip_controls_and_bidi_overrides(std::string_view text);

// The first `limit` scalar values of well-formed UTF-8.
std::string cut_to_scalars(std::string_view text, std::size_t limit);

}  // namespace nubrel
