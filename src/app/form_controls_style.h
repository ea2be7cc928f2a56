// The window's style sheet for form controls that the engine draws in a light look
// whatever the page's colour scheme.
#pragma once

#include <string_view>

namespace app {

// The engine's own unticked checkbox is a white square, glaring in the dark studio
// where browsers draw a dark box. Unticked, it is drawn here as the studio's own
// switched-off toggle is: its dark track colour, with a border in the labels' grey, at
// the engine's 12 px, so that ticking it (the engine's box in the accent colour) moves
// nothing. The page sets none of these, so user rules suffice.
inline constexpr std::string_view kFormControlsStyle =
    "input[type=checkbox]:not(:checked):not(:indeterminate){-webkit-appearance:none;appearance:none;"
    "width:12px;height:12px;border:1px solid #8E8E93;border-radius:3px;background:#3A3A3E}\n"
    "input[type=checkbox]:not(:checked):not(:indeterminate):hover{border-color:#D1D1D6}\n"
    "input[type=checkbox]:not(:checked):disabled{opacity:.4}\n";

}  // namespace app
