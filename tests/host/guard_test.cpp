/*
 * Checks app::guard_navigation against a table of addresses. Each address is parsed with
 * fw::parse_url and handed to the guard with a fresh RecordingOpener and the scheme name
 * "sonnelo". The guard's result, whether the web view may go on, and the addresses the opener
 * recorded are compared with the row. A second test makes the opener fail and expects the guard
 * still to refuse.
 */
#include "app/navigation_guard.h"
#include "recording_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* address;
  bool stays;   // the guard lets the web view go on
  bool opened;  // handed to the default browser
};

TEST(NavigationGuard, DecidesEveryKindOfAddress) {
  // In every row exactly one of stays and opened is true: an address either stays in the web view
  // or goes to the browser, never both or neither.
  const Case cases[] = {
      {"sonnelo://app.localhost/sonnelo/index.html", true, false},
      {"about:blank", true, false},
      {"data:text/html,hi", true, false},
      {"blob:sonnelo://app.localhost/1234", true, false},
      {"asset://localhost/x", true, false},
      {"mailto:someone@example.com", true, false},
      {"file:///etc/passwd", true, false},
      {"http://localhost:8080/x", true, false},
      {"https://app.localhost/x", true, false},
      {"https://deep.sub.localhost/x", true, false},
      {"http://127.0.0.1/", false, true},
      {"http://[::1]:9000/", false, true},
      {"http://localhost./", false, true},
      {"https://evillocalhost/", false, true},
      {"https://example.com/page?q=1#frag", false, true},
      {"https://example.com/50%", false, true},
      {"https://example.com/a#b%zz", false, true},
      // The host runs to "/", "?", "#" or the port, so these are outside hosts.
      {"https://a.localhost;.evil.invalid/x", false, true},
      {"https://;x.evil.com/", false, true},
      {"https://evil.com\\@a.localhost/", false, true},
      {"https://user@a.localhost:99/", true, false},
      {"ftp://example.com/file", true, false},
      {"ws://example.com/socket", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // A new opener for each case, so opened holds only this address; a shared one would pile up
    // entries and break the size check of 1.
    RecordingOpener opener;
    auto parsed = fw::parse_url(c.address);
    // ASSERT returns from the whole test body, so one address that fails to parse stops the
    // remaining cases as well.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(app::guard_navigation(*parsed, opener, "sonnelo"), c.stays);
    if (c.opened) {
      ASSERT_EQ(opener.opened.size(), 1u);
      EXPECT_EQ(opener.opened[0], c.address);  // fragment and query included
    } else {
      EXPECT_TRUE(opener.opened.empty());
    }
  }
}

TEST(NavigationGuard, CancelsEvenWhenNoBrowserStarts) {
  RecordingOpener opener;
  // Even when the browser cannot be started, the guard returns false, so an outside address never
  // loads in the web view.
  opener.fail = true;
  EXPECT_FALSE(app::guard_navigation(*fw::parse_url("https://example.com/"), opener, "sonnelo"));
}

}  // namespace
