// The window's style sheet while the web view paints in software.
#pragma once

#include <string_view>

namespace app {

// Painting in software, the engine draws no backdrop filter: the zoom indicator's
// translucent pill would let the text under it show through, and the dialogs' backdrop
// would leave the studio behind them sharp. Both get a background that reads on its
// own. User rules lose to the page's unless marked important.
inline constexpr std::string_view kSoftwarePaintingStyle =
    ".fw-zoomhud{background:rgb(24,24,24)!important}\n"
    ".cmodal{background:rgba(0,0,0,.82)!important}\n";

}  // namespace app
