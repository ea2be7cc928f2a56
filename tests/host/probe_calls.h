// What a scenario's page script may ask of the window probe through the message handler
// `probe` (a promise of the answer):
//   { click: [x, y] }     a real pointer click at that point of the view (CSS pixels),
//                         through the X server as a user's would come -> true
//   { capture: "file.png" } the view's pixels as the X server shows them, written as
//                         PNG -> whether it was written
//   { downloads: true }   the page's downloads so far -> { started, finished, failed }
//   { notice: true }      the download notice's lines -> [{ texts, running, buttons:
//                         [{ label, x, y }] }], x and y in the view's coordinates
//   { keys: [names] }     X key names (Control_L, plus, 0 ...) pressed in order and
//                         released, through the X server; Shift is added where the
//                         keyboard needs it for a name -> true
//   { wheel: [x, y, notches], keys: [names] }
//                         the pointer to that point and the wheel turned that many
//                         notches (up > 0), with those keys held -> true
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

void answer_scenario_calls(WebKitWebView* view);

}  // namespace probe
