#include "platform/input/key_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <vector>

namespace nubrel::platform::input {
namespace {

// Keysyms at the first level, as the layouts give them; Latin-1 keysyms are the characters'
// code points.
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kKeypadHome = 0xff95;
constexpr std::uint32_t kDeadCircumflex = 0xfe52;
constexpr std::uint32_t kDeadAcute = 0xfe51;

struct Row {
  unsigned first_key;
  std::u32string_view keysyms;
};

LayoutKeysyms layout(std::initializer_list<Row> rows, std::map<unsigned, std::uint32_t> others = {}) {
  LayoutKeysyms keysyms{};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.keysyms.size(); ++i) keysyms[row.first_key + i] = row.keysyms[i];
  }
  for (const auto& [key, keysym] : others) keysyms[key] = keysym;
  keysyms[KEY_LEFTCTRL] = kControlL;
  keysyms[KEY_KP7] = kKeypadHome;
  return keysyms;
}

const LayoutKeysyms kUs = layout({{KEY_1, U"1234567890-="}, {KEY_Q, U"qwertyuiop[]"},
                                  {KEY_A, U"asdfghjkl;'`"}, {KEY_BACKSLASH, U"\\zxcvbnm,./"}, {KEY_102ND, U"<"}});
const LayoutKeysyms kAzerty = layout({{KEY_1, U"&é\"'(-è_çà)="}, {KEY_Q, U"azertyuiop $"},
                                      {KEY_A, U"qsdfghjklmù²"}, {KEY_BACKSLASH, U"*wxcvbn,;:!"}, {KEY_102ND, U"<"}},
                                     {{KEY_LEFTBRACE, kDeadCircumflex}});
const LayoutKeysyms kQwertz = layout({{KEY_1, U"1234567890ß "}, {KEY_Q, U"qwertzuiopü+"},
                                      {KEY_A, U"asdfghjklöä "}, {KEY_BACKSLASH, U"#yxcvbnm,.-"}, {KEY_102ND, U"<"}},
                                     {{KEY_EQUAL, kDeadAcute}, {KEY_GRAVE, kDeadCircumflex}});
const LayoutKeysyms kDvorak = layout({{KEY_1, U"1234567890[]"}, {KEY_Q, U"',.pyfgcrl/="},
                                      {KEY_A, U"aoeuidhtns-`"}, {KEY_BACKSLASH, U"\\;qjkxbmwvz"}, {KEY_102ND, U"<"}});
const LayoutKeysyms kRussian = layout({{KEY_1, U"1234567890-="}, {KEY_Q, U"йцукенгшщзхъ"},
                                       {KEY_A, U"фывапролджэё"}, {KEY_BACKSLASH, U"\\ячсмитьбю."}, {KEY_102ND, U"/"}});
const LayoutKeysyms kNothingKnown{};

TEST(KeyMap, KeysThatTypeNoCharacterKeepTheirPlaceInEveryLayout) {
  const std::pair<unsigned, std::uint16_t> cases[] = {
      {KEY_LEFTCTRL, 17},   {KEY_RIGHTCTRL, 17},  {KEY_LEFTSHIFT, 16},  {KEY_RIGHTSHIFT, 16},
      {KEY_LEFTALT, 18},    {KEY_RIGHTALT, 18},   {KEY_LEFTMETA, 91},   {KEY_RIGHTMETA, 92},
      {KEY_COMPOSE, 93},    {KEY_F1, 112},        {KEY_F12, 123},       {KEY_F13, 124},
      {KEY_F24, 135},       {KEY_KP7, 103},       {KEY_KP0, 96},        {KEY_KPASTERISK, 106},
      {KEY_KPPLUS, 107},    {KEY_KPMINUS, 109},   {KEY_KPDOT, 110},     {KEY_KPSLASH, 111},
      {KEY_KPENTER, 13},    {KEY_NUMLOCK, 144},   {KEY_HOME, 36},       {KEY_PAGEDOWN, 34},
      {KEY_LEFT, 37},       {KEY_DOWN, 40},       {KEY_INSERT, 45},     {KEY_DELETE, 46},
      {KEY_SYSRQ, 44},      {KEY_PAUSE, 19},      {KEY_ESC, 27},        {KEY_SPACE, 32},
      {KEY_PLAYPAUSE, 179}, {KEY_NEXTSONG, 176},  {KEY_MUTE, 173},      {KEY_VOLUMEUP, 175},
      {KEY_POWER, 0},       {KEY_1, 0x31},        {KEY_0, 0x30},
  };
  for (const auto* keysyms : {&kUs, &kAzerty, &kQwertz, &kDvorak, &kRussian, &kNothingKnown}) {
    const auto codes = virtual_keys_of(*keysyms);
    for (const auto& [key, code] : cases) EXPECT_EQ(codes[key], code) << "key " << key;
  }
}

TEST(KeyMap, LettersFollowTheirSymbolAndPunctuationNeverTakesALettersCode) {
  struct Case {
    const char* what;
    const LayoutKeysyms& keysyms;
    unsigned key;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"US A", kUs, KEY_A, 0x41},
      {"US semicolon", kUs, KEY_SEMICOLON, 0xBA},
      {"US the key beside left Shift", kUs, KEY_102ND, 0xE2},
      {"US backquote", kUs, KEY_GRAVE, 0xC0},
      {"AZERTY: the US Q place types a", kAzerty, KEY_Q, 0x41},
      {"AZERTY: the US A place types q", kAzerty, KEY_A, 0x51},
      {"AZERTY: the US semicolon place types m", kAzerty, KEY_SEMICOLON, 0x4D},
      {"AZERTY: the US M place types a comma", kAzerty, KEY_M, 0xBC},
      {"AZERTY: the US comma place types a semicolon", kAzerty, KEY_COMMA, 0xBA},
      {"AZERTY: a colon keeps the US period place", kAzerty, KEY_DOT, 0xBE},
      {"AZERTY: = keeps its code", kAzerty, KEY_EQUAL, 0xBB},
      {"AZERTY: the digit row keeps its digits", kAzerty, KEY_1, 0x31},
      {"AZERTY: the dead circumflex keeps its place", kAzerty, KEY_LEFTBRACE, 0xDB},
      {"QWERTZ: y and z trade places", kQwertz, KEY_Z, 0x59},
      {"QWERTZ: the US slash place types a minus", kQwertz, KEY_SLASH, 0xBD},
      {"QWERTZ: + keeps its code", kQwertz, KEY_RIGHTBRACE, 0xBB},
      {"QWERTZ: ß yields the minus place to the minus", kQwertz, KEY_MINUS, 0xBF},
      {"QWERTZ: the dead acute yields the = place to +", kQwertz, KEY_EQUAL, 0xDD},
      {"Dvorak: a quote at the US Q place", kDvorak, KEY_Q, 0xDE},
      {"Dvorak: a comma at the US W place", kDvorak, KEY_W, 0xBC},
      {"Dvorak: s at the US semicolon place", kDvorak, KEY_SEMICOLON, 0x53},
      {"Cyrillic letters keep the US places", kRussian, KEY_A, 0x41},
      {"Cyrillic: a period keeps the US slash place", kRussian, KEY_SLASH, 0xBF},
      {"Cyrillic: a slash keeps the place beside left Shift", kRussian, KEY_102ND, 0xE2},
      {"without keysyms every key keeps its place", kNothingKnown, KEY_M, 0x4D},
  };
  for (const auto& c : cases) EXPECT_EQ(virtual_keys_of(c.keysyms)[c.key], c.code) << c.what;
  auto upper = kUs;
  upper[KEY_B] = 'B';
  EXPECT_EQ(virtual_keys_of(upper)[KEY_B], 0x42) << "an upper-case keysym";
}

TEST(KeyMap, EveryKeyThatTypesACharacterHasACodeOfItsOwn) {
  const std::vector<unsigned> character_keys = [] {
    std::vector<unsigned> keys{KEY_BACKSLASH, KEY_102ND};
    for (unsigned key = KEY_1; key <= KEY_EQUAL; ++key) keys.push_back(key);
    for (unsigned key = KEY_Q; key <= KEY_RIGHTBRACE; ++key) keys.push_back(key);
    for (unsigned key = KEY_A; key <= KEY_GRAVE; ++key) keys.push_back(key);
    for (unsigned key = KEY_Z; key <= KEY_SLASH; ++key) keys.push_back(key);
    return keys;
  }();
  for (const auto* keysyms : {&kUs, &kAzerty, &kQwertz, &kDvorak, &kRussian, &kNothingKnown}) {
    const auto codes = virtual_keys_of(*keysyms);
    std::map<std::uint16_t, unsigned> key_of_code;
    for (unsigned key : character_keys) {
      EXPECT_NE(codes[key], 0) << "key " << key;
      auto [other, fresh] = key_of_code.emplace(codes[key], key);
      EXPECT_TRUE(fresh) << "keys " << other->second << " and " << key << " both give " << codes[key];
    }
  }
}

TEST(KeyMap, SideSpecificModifierCodesNameOneKey) {
  const std::pair<unsigned, std::optional<std::uint16_t>> cases[] = {
      {KEY_LEFTSHIFT, 160}, {KEY_RIGHTSHIFT, 161}, {KEY_LEFTCTRL, 162}, {KEY_RIGHTCTRL, 163},
      {KEY_LEFTALT, 164},   {KEY_RIGHTALT, 165},   {KEY_LEFTMETA, std::nullopt}, {KEY_A, std::nullopt},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(side_specific_code(key), code) << key;
}

}  // namespace
}  // namespace nubrel::platform::input
