// Fonts of other desktops, named at the head of the studio's font stack.
#pragma once

namespace app {

// The stack starts with three Apple fonts that this desktop never has, and the engine
// looks each one up again for every size and weight before it reaches a real font:
// over 100 ms of the studio's start-up. This face gives the first name at once the font
// the rest of the stack would give (Helvetica is what the engine itself puts in for a
// missing Arial), for every weight, so bold text keeps the real bold face.
inline constexpr const char* kDesktopFonts =
    "@font-face{font-family:\"-apple-system\";"
    "src:local(\"SF Pro Text\"),local(\"Helvetica Neue\"),local(\"Arial\"),local(\"Helvetica\");"
    "font-weight:1 1000}";

}  // namespace app
