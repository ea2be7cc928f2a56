// A colour as 8-bit red, green, blue and alpha.
#pragma once

namespace fw {

struct Rgba {
  unsigned char r, g, b, a;
};

}  // namespace fw
