// A colour as 8-bit red, green, blue and alpha.
#pragma once

#include <string>

namespace fw {

struct Rgba {
  unsigned char r, g, b, a;
};

// The colour as a CSS value, with the same digits in every locale.
std::string css_colour(const Rgba& c);

}  // namespace fw
