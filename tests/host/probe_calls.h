// What a scenario's page script may ask of the window probe through the message handler
// `probe` (a promise of the answer):
//   { click: [x, y] }     a real pointer click at that point of the view (CSS pixels),
//                         through the X server as a user's would come -> true
//   { downloads: true }   the page's downloads so far -> { started, finished, failed }
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

void answer_scenario_calls(WebKitWebView* view);

}  // namespace probe
