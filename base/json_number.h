// Number texts of the JSON writers and the conversions of the readers.
#pragma once

#include <string>

namespace nubrel {

// The shortest decimal text that reads back as the same value; whole numbers keep ".0" (1.0,
// -50.0), very large or small magnitudes use an exponent (1e-7, 3.4028235e38). Finite input only.
std::string format_f32(float value);
std::string format_f64(double value);

// Nearest 32-bit float; beyond its range an infinity of the same sign. A plain cast would be
// undefined there.
float narrow_to_f32(double value);

}  // namespace nubrel
