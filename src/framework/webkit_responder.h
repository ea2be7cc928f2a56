// Answers a page's bridge call through WebKit's script-message reply.
#pragma once

#include "framework/call.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace fw {

// Holds the reply until the call is answered; answers are carried to the main thread.
std::shared_ptr<Responder> make_webkit_responder(WebKitScriptMessageReply* reply, JSCContext* context);

}  // namespace fw
