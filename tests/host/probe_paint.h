// What a scenario needs to compare the window's pixels before and after the download
// notice changed, through the message handler `paint` (a promise of the answer):
//   { steady: [left, top, right, bottom] }
//                          answers once that box of the view (view pixels) has shown the
//                          same for a second -> true, or false when it never does within
//                          20 s
//   { frame: true }        answers once the window has painted its next frame, so that a
//                          capture shows every change made before the call -> true
//   { noticeArea: true }   where the notice is: { box, drawn }, as probe_notice.h says
//   { holdSaves: bool }    while true, saves that end stay "saving" on the notice; false
//                          lets the held ones end -> true
// Answer the calls before the probe's own, so that a held save counts as finished only
// once it is let go.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

void answer_paint_calls(WebKitWebView* view);

}  // namespace probe
