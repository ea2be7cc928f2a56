// Fonts of other desktops, named at the head of the studio's font stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The fonts the rest of the stack names, in its order (Helvetica is what the engine
// itself puts in for a missing Arial).
inline constexpr std::string_view kStackNames[] = {"SF Pro Text", "Helvetica Neue", "Arial", "Helvetica"};

// The stack starts with three Apple fonts that this desktop never has, and the engine
// looks each one up again for every size and weight before it reaches a real font:
// over 100 ms of the studio's start-up. This style sheet's face gives the first name at
// once the first of `kStackNames` that is installed, for every weight, so bold text
// keeps the real bold face.
std::string local_font_style();

// Even a found system font costs the engine a check of every alias that fontconfig
// expands its family into (some 120 names) for each size and weight, about 40 ms of
// the studio's start-up. A face made from the font file's bytes at document start is
// made once and sized at no cost. The script makes such faces from the files the local
// face would find, regular up to weight 599 and bold above; it is absent when either
// file is missing or not a font the engine takes as bytes, and the local face serves.
std::optional<std::string> desktop_font_script();

// The first of `kStackNames` that is installed, as the studio's text is drawn in, for
// the host's own widgets; "sans-serif" when none is.
std::string stack_font_family();

// The file of the font the local face would find at fontconfig's `weight`, if any.
std::optional<std::string> stack_font_file(int weight);

// The script for a regular and a bold font file's bytes; absent unless both are
// OpenType or TrueType.
std::optional<std::string> font_face_script(std::string_view regular, std::string_view bold);

}  // namespace app
