#include "platform/input/key_map.h"

#include <bitset>
#include <utility>

namespace nubrel::platform::input {

namespace {

consteval LayoutCodes build_physical_table() {
  LayoutCodes table{};
  constexpr std::pair<std::uint16_t, std::uint16_t> kKeys[] = {
      {KEY_ESC, 27},         {KEY_BACKSPACE, 8},     {KEY_TAB, 9},           {KEY_ENTER, 13},
      {KEY_SPACE, 32},       {KEY_CAPSLOCK, 20},     {KEY_NUMLOCK, 144},     {KEY_SCROLLLOCK, 145},
      {KEY_SYSRQ, 44},       {KEY_PAUSE, 19},        {KEY_INSERT, 45},       {KEY_DELETE, 46},
      {KEY_HOME, 36},        {KEY_END, 35},          {KEY_PAGEUP, 33},       {KEY_PAGEDOWN, 34},
      {KEY_LEFT, 37},        {KEY_UP, 38},           {KEY_RIGHT, 39},        {KEY_DOWN, 40},
      {KEY_LEFTSHIFT, 16},   {KEY_RIGHTSHIFT, 16},   {KEY_LEFTCTRL, 17},     {KEY_RIGHTCTRL, 17},
      {KEY_LEFTALT, 18},     {KEY_RIGHTALT, 18},     {KEY_LEFTMETA, 91},     {KEY_RIGHTMETA, 92},
      {KEY_COMPOSE, 93},     {KEY_SLEEP, 95},
      {KEY_1, 49},           {KEY_2, 50},            {KEY_3, 51},            {KEY_4, 52},
      {KEY_5, 53},           {KEY_6, 54},            {KEY_7, 55},            {KEY_8, 56},
      {KEY_9, 57},           {KEY_0, 48},
      {KEY_A, 65},           {KEY_B, 66},            {KEY_C, 67},            {KEY_D, 68},
      {KEY_E, 69},           {KEY_F, 70},            {KEY_G, 71},            {KEY_H, 72},
      {KEY_I, 73},           {KEY_J, 74},            {KEY_K, 75},            {KEY_L, 76},
      {KEY_M, 77},           {KEY_N, 78},            {KEY_O, 79},            {KEY_P, 80},
      {KEY_Q, 81},           {KEY_R, 82},            {KEY_S, 83},            {KEY_T, 84},
      {KEY_U, 85},           {KEY_V, 86},            {KEY_W, 87},            {KEY_X, 88},
      {KEY_Y, 89},           {KEY_Z, 90},
      {KEY_KP0, 96},         {KEY_KP1, 97},          {KEY_KP2, 98},          {KEY_KP3, 99},
      {KEY_KP4, 100},        {KEY_KP5, 101},         {KEY_KP6, 102},         {KEY_KP7, 103},
      {KEY_KP8, 104},        {KEY_KP9, 105},         {KEY_KPASTERISK, 106},  {KEY_KPPLUS, 107},
      {KEY_KPMINUS, 109},    {KEY_KPDOT, 110},       {KEY_KPSLASH, 111},     {KEY_KPENTER, 13},
      {KEY_F1, 112},         {KEY_F2, 113},          {KEY_F3, 114},          {KEY_F4, 115},
      {KEY_F5, 116},         {KEY_F6, 117},          {KEY_F7, 118},          {KEY_F8, 119},
      {KEY_F9, 120},         {KEY_F10, 121},         {KEY_F11, 122},         {KEY_F12, 123},
      {KEY_F13, 124},        {KEY_F14, 125},         {KEY_F15, 126},         {KEY_F16, 127},
      {KEY_F17, 128},        {KEY_F18, 129},         {KEY_F19, 130},         {KEY_F20, 131},
      {KEY_F21, 132},        {KEY_F22, 133},         {KEY_F23, 134},         {KEY_F24, 135},
      {KEY_SEMICOLON, 186},  {KEY_EQUAL, 187},       {KEY_COMMA, 188},       {KEY_MINUS, 189},
      {KEY_DOT, 190},        {KEY_SLASH, 191},       {KEY_GRAVE, 192},       {KEY_LEFTBRACE, 219},
      {KEY_BACKSLASH, 220},  {KEY_RIGHTBRACE, 221},  {KEY_APOSTROPHE, 222},  {KEY_102ND, 226},
      {KEY_BACK, 166},       {KEY_FORWARD, 167},     {KEY_REFRESH, 168},     {KEY_STOP, 169},
      {KEY_SEARCH, 170},     {KEY_BOOKMARKS, 171},   {KEY_HOMEPAGE, 172},    {KEY_MUTE, 173},
      {KEY_VOLUMEDOWN, 174}, {KEY_VOLUMEUP, 175},    {KEY_NEXTSONG, 176},    {KEY_PREVIOUSSONG, 177},
      {KEY_STOPCD, 178},     {KEY_PLAYPAUSE, 179},   {KEY_MAIL, 180},        {KEY_MEDIA, 181},
      {KEY_COMPUTER, 182},   {KEY_CALC, 183},
  };
  for (const auto& [key, code] : kKeys) table[key] = code;
  return table;
}

// The US layout's codes, by place.
constexpr LayoutCodes kPhysicalCodes = build_physical_table();

// Latin keysyms equal the ASCII codes of their letters.
std::optional<std::uint16_t> letter_code(std::uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<std::uint16_t>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<std::uint16_t>(keysym);
  return std::nullopt;
}

// The keys that type characters, the digit row's digits aside.
constexpr bool follows_layout(std::size_t key) {
  return key == KEY_MINUS || key == KEY_EQUAL || (key >= KEY_Q && key <= KEY_RIGHTBRACE) ||
         (key >= KEY_A && key <= KEY_GRAVE) || (key >= KEY_BACKSLASH && key <= KEY_SLASH) ||
         key == KEY_102ND;
}

// The US layout's codes of these symbols: in a Latin layout they follow the symbol to its key.
std::optional<std::uint16_t> punctuation_code(std::uint32_t keysym) {
  switch (keysym) {
    case ';': return 0xBA;
    case '=':
    case '+': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return std::nullopt;
  }
}

// OEM_1 to OEM_8 and OEM_102, with OEM_PLUS, OEM_COMMA, OEM_MINUS and OEM_PERIOD.
constexpr std::uint16_t kOemCodes[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0,
                                       0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE2};

constexpr bool is_letter_code(std::uint16_t code) { return code >= 'A' && code <= 'Z'; }

}  // namespace

LayoutCodes virtual_keys_of(const LayoutKeysyms& keysyms) {
  LayoutCodes codes = kPhysicalCodes;
  bool latin = false;
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    latin = latin || (follows_layout(key) && letter_code(keysyms[key]));
  }
  if (!latin) return codes;

  std::bitset<256> taken;
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    if (follows_layout(key)) {
      codes[key] = 0;
    } else {
      taken.set(codes[key]);
    }
  }
  auto place = [&](std::size_t key, std::uint16_t code) {
    codes[key] = code;
    taken.set(code);
  };
  // By symbol first, so that a key's place never takes the code of a symbol typed elsewhere.
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    if (!follows_layout(key)) continue;
    auto code = letter_code(keysyms[key]);
    if (!code) code = punctuation_code(keysyms[key]);
    if (code && !taken.test(*code)) place(key, *code);
  }
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    std::uint16_t own = kPhysicalCodes[key];
    if (follows_layout(key) && codes[key] == 0 && !is_letter_code(own) && !taken.test(own)) {
      place(key, own);
    }
  }
  for (std::size_t key = 0; key < kLinuxKeyCount; ++key) {
    if (!follows_layout(key) || codes[key] != 0) continue;
    for (std::uint16_t code : kOemCodes) {
      if (!taken.test(code)) {
        place(key, code);
        break;
      }
    }
  }
  return codes;
}

std::optional<std::uint16_t> side_specific_code(std::uint16_t linux_key) {
  switch (linux_key) {
    case KEY_LEFTSHIFT: return 160;
    case KEY_RIGHTSHIFT: return 161;
    case KEY_LEFTCTRL: return 162;
    case KEY_RIGHTCTRL: return 163;
    case KEY_LEFTALT: return 164;
    case KEY_RIGHTALT: return 165;
    default: return std::nullopt;
  }
}

}  // namespace nubrel::platform::input
