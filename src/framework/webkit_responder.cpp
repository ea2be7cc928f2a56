#include "framework/webkit_responder.h"

#include "framework/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>

namespace fw {

namespace {

class WebKitResponder final : public Responder, public std::enable_shared_from_this<WebKitResponder> {
 public:
  WebKitResponder(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  // May run on any thread; the reply is let go of on the main thread. An unanswered
  // call must not leave the page's promise pending forever.
  ~WebKitResponder() override {
    struct Release {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
      bool unanswered;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Release> r(static_cast<Release*>(data));
          if (r->unanswered)
            webkit_script_message_reply_return_error_message(r->reply, "the command ended without an answer");
          webkit_script_message_reply_unref(r->reply);
          g_object_unref(r->context);
          return G_SOURCE_REMOVE;
        },
        new Release{reply_, context_, !answered_.exchange(true)}, nullptr);
  }

  void resolve_json(std::string json_text) override { settle(Answer{std::move(json_text), std::nullopt}); }
  void reject(std::string message) override { settle(Answer{{}, std::move(message)}); }

 private:
  struct Answer {
    std::string json;
    std::optional<std::string> error;
  };
  struct Delivery {
    std::shared_ptr<WebKitResponder> self;  // keeps the reply until it is delivered
    Answer answer;
  };

  void settle(Answer answer) {
    if (answered_.exchange(true)) return;
    // WebKit objects belong to the main thread: always queued to the loop, never run
    // on the calling thread.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Delivery> d(static_cast<Delivery*>(data));
          d->self->deliver(d->answer);
          return G_SOURCE_REMOVE;
        },
        new Delivery{shared_from_this(), std::move(answer)}, nullptr);
  }

  void deliver(const Answer& answer) {
    if (answer.error) {
      webkit_script_message_reply_return_error_message(reply_, answer.error->c_str());
      return;
    }
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context_, answer.json.c_str()));
    if (!value) {
      webkit_script_message_reply_return_error_message(reply_, "the command answered with text that is not JSON");
      return;
    }
    webkit_script_message_reply_return_value(reply_, value.get());
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> answered_{false};
};

}  // namespace

std::shared_ptr<Responder> make_webkit_responder(WebKitScriptMessageReply* reply, JSCContext* context) {
  return std::make_shared<WebKitResponder>(reply, context);
}

}  // namespace fw
