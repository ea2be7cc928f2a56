/*
 * Tests how the bridge routes calls and how the application dispatches its commands. The fixture
 * builds a bridge config from key k3y, the application's own origin, its permissions and the
 * link-opener commands. It adds an application handler that records every command it sees and
 * answers only "mine". call() routes one message from a page and window label into a fake
 * responder, so each test checks the answer count, error text or value. The dispatcher tests call
 * dispatch_command directly; hd_fetch answers later, so they wait on the responder.
 */
#include "app/app_context.h"
#include "app/dispatcher.h"
#include "fake_responder.h"
#include "framework/bridge.h"
#include "framework/link_opener.h"
#include "portal.h"
#include "recording_opener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using nlohmann::json;

// The bridge as the application configures it, with recording stand-ins.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link_open_url command's admitted URLs land in opener_.opened, which the link test reads.
    fw::add_link_opener_commands(facilities_, opener_);
    config_ = {"k3y", "sonnelo://app.localhost", &permissions_, &facilities_, [this](fw::Call&& call) {
                 // Recorded before the check, so handled_ lists every command that reached the
                 // application, even one it declines; returning false leaves the bridge to answer
                 // "not found".
                 handled_.push_back(call.command);
                 if (call.command != "mine") return false;
                 call.responder->resolve("done");
                 return true;
               }};
  }

  std::shared_ptr<FakeResponder> call(const json& message, const std::string& page = "sonnelo://app.localhost/sonnelo/index.html",
                                      const std::string& label = "main") {
    auto r = std::make_shared<FakeResponder>();
    fw::route_call(config_, message, page, label, r);
    return r;
  }

  // The application's own permission set, built from an empty context.
  fw::PermissionSet permissions_ = app::build_app_context({}).permissions;
  fw::FacilityCommands facilities_;
  RecordingOpener opener_;
  fw::BridgeConfig config_;
  std::vector<std::string> handled_;
};

TEST_F(Bridge, RefusesCallsWithoutTheKeyOrFromOtherPages) {
  const struct {
    json message;
    std::string page;
    const char* error_part;
  } cases[] = {
      {{{"cmd", "mine"}}, "sonnelo://app.localhost/", "bridge key"},
      {{{"key", "wrong"}, {"cmd", "mine"}}, "sonnelo://app.localhost/", "bridge key"},
      {{{"key", "k3y0"}, {"cmd", "mine"}}, "sonnelo://app.localhost/", "bridge key"},
      {{{"key", "k3y"}, {"cmd", "mine"}}, "https://example.com/", "own pages"},
      {{{"key", "k3y"}, {"cmd", "mine"}}, "sonnelo://app.localhost.evil.com/", "own pages"},
      {{{"key", "k3y"}, {"cmd", "mine"}}, "sonnelo://app.localhost", "own pages"},
      {{{"key", "k3y"}}, "sonnelo://app.localhost/", "no command"},
      {{{"key", "k3y"}, {"cmd", "mine"}, {"args", 5}}, "sonnelo://app.localhost/", "one object"},
  };
  // Every case must be answered exactly once with an error naming its reason. For example, key
  // "k3y0" is refused as a bridge key even though it begins with the right one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump() + " from " + c.page);
    auto r = call(c.message, c.page);
    ASSERT_EQ(r->answers, 1);
    ASSERT_TRUE(r->error);
    EXPECT_NE(r->error->find(c.error_part), std::string::npos) << *r->error;
  }
  // No refused call may reach the application's handler.
  EXPECT_TRUE(handled_.empty());
}

TEST_F(Bridge, HandsOwnCommandsToTheApplicationAndRejectsUnknownOnes) {
  auto ok = call({{"key", "k3y"}, {"cmd", "mine"}});
  EXPECT_EQ(ok->value, json("done"));
  // The handler declines "theirs", so the bridge itself answers that the command was not found.
  auto unknown = call({{"key", "k3y"}, {"cmd", "theirs"}, {"args", json::object()}});
  ASSERT_TRUE(unknown->error);
  EXPECT_EQ(*unknown->error, "command theirs not found");
}

TEST_F(Bridge, LinkOpenerIsScopedToWebMailAndPhoneAddresses) {
  const struct {
    const char* url;
    const char* label;
    bool admitted;
  } cases[] = {
      {"https://example.com/a#b", "main", true},
      {"http://example.com/", "main", true},
      {"mailto:a@b.de", "main", true},
      {"tel:+49301234", "main", true},
      {"file:///etc/passwd", "main", false},
      {"javascript:alert(1)", "main", false},
      {"smb://server/share", "main", false},
      {"https://example.com/", "other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case so that the count below reflects only this call.
    opener_.opened.clear();
    auto r = call({{"key", "k3y"}, {"cmd", "link_open_url"}, {"args", {{"url", c.url}}}},
                  "sonnelo://app.localhost/sonnelo/index.html", c.label);
    // A refused URL must be answered with an error and never reach the opener; the label "other"
    // is refused even for an https address.
    EXPECT_EQ(r->error.has_value(), !c.admitted);
    EXPECT_EQ(opener_.opened.size(), c.admitted ? 1u : 0u);
  }
  // A call whose args lack the url must fail too.
  auto missing = call({{"key", "k3y"}, {"cmd", "link_open_url"}, {"args", json::object()}});
  EXPECT_TRUE(missing->error);
}

TEST(Dispatcher, TakesOnlyTheExactCommandName) {
  static const relay::ClientConfig config = relay::default_config();
  // Near misses: wrong case, a trailing space or newline, a missing letter, a hyphen, and the
  // empty name.
  for (const char* name : {"HD_FETCH", "hd_fetch ", "hd_fetc", "hd-fetch", "", "hd_fetch\n"}) {
    SCOPED_TRACE(name);
    auto r = std::make_shared<FakeResponder>();
    // An unknown name makes dispatch_command answer false without touching the responder.
    EXPECT_FALSE(app::dispatch_command(fw::Call{name, json::object(), r, "main"}, config));
    EXPECT_EQ(r->answers, 0);  // the framework rejects it as not found
  }
}

TEST(Dispatcher, StartsTheRelayWithoutWaitingAndItChecksItsArguments) {
  static const relay::ClientConfig config = relay::default_config();
  auto missing = std::make_shared<FakeResponder>();
  auto outside = std::make_shared<FakeResponder>();
  // It returns true at once even for missing arguments; the answers arrive later, so the test
  // waits on each responder.
  EXPECT_TRUE(app::dispatch_command(fw::Call{"hd_fetch", json::object(), missing, "main"}, config));
  EXPECT_TRUE(app::dispatch_command(
      fw::Call{"hd_fetch", {{"url", "https://example.com/api/x"}, {"method", "GET"}}, outside, "main"}, config));
  ASSERT_TRUE(missing->wait());
  ASSERT_TRUE(outside->wait());
  ASSERT_TRUE(missing->error);
  EXPECT_NE(missing->error->find("url"), std::string::npos);
  // An https address outside what the relay permits is refused with the relay's own error text.
  EXPECT_EQ(outside->error, "nicht erlaubt");
}

TEST(Dispatcher, TwoRelayCallsRunAtTheSameTime) {
  // The portal answers /pair only while two requests are there together.
  static const relay::ClientConfig config = relay_test::portal().config();
  // Both calls ask the test portal's /pair path; if the relay handled them one after the other,
  // neither would be answered before the 20-second wait ends.
  const json args{{"url", std::string(relay::kPortalOrigin) + "/pair"}, {"method", "GET"}};
  auto first = std::make_shared<FakeResponder>();
  auto second = std::make_shared<FakeResponder>();
  EXPECT_TRUE(app::dispatch_command(fw::Call{"hd_fetch", args, first, "main"}, config));
  EXPECT_TRUE(app::dispatch_command(fw::Call{"hd_fetch", args, second, "main"}, config));
  ASSERT_TRUE(first->wait(std::chrono::seconds(20)));
  ASSERT_TRUE(second->wait(std::chrono::seconds(20)));
  for (const auto& r : {first, second}) {
    ASSERT_TRUE(r->value) << r->error.value_or("");
    EXPECT_EQ((*r->value)["status"], 200);
    EXPECT_EQ((*r->value)["body"], "cGFpcmVk");  // "paired"
  }
}

}  // namespace
