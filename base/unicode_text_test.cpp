#include "base/unicode_text.h"

#include <gtest/gtest.h>

namespace nubrel {
namespace {

TEST(UnicodeText, DecodesOnlyWellFormedUtf8) {
  struct Case {
    std::string_view bytes;
    std::optional<std::u32string> scalars;
  };
  const Case cases[] = {
      {"", U""},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", U"a\u00E9\u20AC\U0001F3B5"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xC3", std::nullopt},              // cut short
      {"\xC0\xAF", std::nullopt},          // overlong slash
      {"\xE0\x80\xAF", std::nullopt},      // overlong slash
      {"\xED\xA0\x80", std::nullopt},      // surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
      {"\x80", std::nullopt},              // lone continuation
      {"\xFF", std::nullopt},
      {"a\xC3(", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.scalars) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.scalars.has_value());
    if (c.scalars) {
      EXPECT_EQ(encode_utf8(*c.scalars), c.bytes);
    }
  }
}

TEST(UnicodeText, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_unicode_white_space(U"\u3000\t a b\u00A0\u2028"), U"a b");
  EXPECT_EQ(trim_unicode_white_space(U" \u200B "), U"\u200B");  // zero width space is no space
  EXPECT_EQ(trim_unicode_white_space(U"\u0085\u1680\u205F"), U"");
}

}  // namespace
TEST(UnicodeText, ReplacesEachIllFormedByteAndCutsAtScalarBoundaries) {
  struct Case {
    std::string bytes;
    std::string replaced;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xE2\x80\x99\xE2\x80", "\xE2\x80\x99\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_invalid_utf8(c.bytes), c.replaced) << c.bytes;

  EXPECT_EQ(cut_to_scalars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(cut_to_scalars("h\xC3\xA9llo", 5), "h\xC3\xA9llo");
  EXPECT_EQ(cut_to_scalars("\xF0\x9F\x8E\xB5x", 1), "\xF0\x9F\x8E\xB5");
  EXPECT_EQ(cut_to_scalars("abc", 0), "");
}

TEST(UnicodeText, StripsControlsAndBidiOverridesFromOutsideText) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  const Case cases[] = {
      {"Night Drive", "Night Drive"},
      {"song\u202E3pm.exe", "song3pm.exe"},
      {std::string("so\0ng", 5), "song"},
      {"\x1B[31mred\x1B[0m", "[31mred[0m"},
      {"tab\there\nand\rthere\x7F", "tabhereandthere"},
      {"c1\u0085\u009Fend", "c1end"},
      {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069isolated", "isolated"},
      {"\u200F\u200E marks and \u05E9\u05DC\u05D5\u05DD stay", "\u200F\u200E marks and \u05E9\u05DC\u05D5\u05DD stay"},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
      {"bad\xFF\x1B", "bad\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_controls_and_bidi_overrides(c.text), c.stripped) << c.text;
}

TEST(UnicodeText, APathIsTextOnlyWhenTheSystemsNameIsValid) {
  EXPECT_EQ(path_text(std::filesystem::path(u8"caf\u00e9/\U0001F3B5.ogg")),
            "caf\xC3\xA9/\xF0\x9F\x8E\xB5.ogg");
  EXPECT_EQ(path_text(std::filesystem::path()), "");
#ifdef _WIN32
  const std::wstring invalid{L'b', static_cast<wchar_t>(0xD800), L'.', L'o'};
#else
  const std::string invalid = "bad\xFF.ogg";
#endif
  EXPECT_EQ(path_text(std::filesystem::path(invalid)), std::nullopt);
}

}  // namespace nubrel
