#include "base/json_number.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace nubrel {

namespace {

// Lays out the shortest digits the way common JSON writers do: plain decimals for moderate
// exponents, else d.ddde±x.
template <class Float>
std::string format_shortest(Float value, int max_plain_digits, int min_fraction_exponent) {
  assert(std::isfinite(value));
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  assert(ec == std::errc());
  std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

  std::string text;
  std::size_t pos = 0;
  if (scientific[0] == '-') {
    text += '-';
    pos = 1;
  }
  auto e_at = scientific.find('e');
  std::string digits;
  for (std::size_t i = pos; i < e_at; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  int exponent = std::atoi(std::string(scientific.substr(e_at + 1)).c_str());
  int length = static_cast<int>(digits.size());
  int k = exponent - (length - 1);  // value = digits * 10^k
  int kk = length + k;              // position of the decimal point

  if (k >= 0 && kk <= max_plain_digits) {
    text += digits;
    text.append(static_cast<std::size_t>(k), '0');
    text += ".0";
  } else if (kk > 0 && kk <= max_plain_digits) {
    text += digits.substr(0, static_cast<std::size_t>(kk));
    text += '.';
    text += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > min_fraction_exponent && kk <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-kk), '0');
    text += digits;
  } else {
    text += digits[0];
    if (length > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += 'e';
    text += std::to_string(kk - 1);
  }
  return text;
}

}  // namespace

std::string format_f32(float value) { return format_shortest(value, 13, -6); }

std::string format_f64(double value) { return format_shortest(value, 16, -5); }

float narrow_to_f32(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and the next power of two: from there on rounding
  // to nearest goes to infinity.
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  double magnitude = std::fabs(value);
  if (magnitude >= kRoundsToInfinity) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return value > 0 ? kInfinity : -kInfinity;
  }
  if (magnitude > kMax)
    return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace nubrel
