// The download notice over the probe's web view, as the user sees it.
#pragma once

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

// One entry per line, top to bottom: { texts, running, buttons: [{ label, x, y }] }: the
// texts it shows, whether its progress shows, and each button with its middle in the
// view's coordinates, for a real click.
nlohmann::json download_notice_lines(WebKitWebView* view);

// Where the notice is, in the view's coordinates as [left, top, right, bottom], each null
// while it shows no line: { box: around its lines, drawn: what GTK counts the lines as
// drawing on, their shadows included }.
nlohmann::json download_notice_area(WebKitWebView* view);

}  // namespace probe
