/*
 * Tests the download notice, a column that holds one line per save: each line shows texts, buttons
 * and, while it runs, a progress bar. The helpers walk the visible GTK widgets of each line into a
 * Shown record, press buttons by their label, fake the pointer crossing a line by emitting its
 * enter and leave signals, and run the main loop until a condition holds or ten seconds pass. The
 * Notice fixture builds each notice with the app's style but a short hide delay, over a recording
 * opener that logs what was opened or revealed and can be made to fail. Tests add a line, report
 * progress, saved or failed on it, and then read back what is shown.
 */
#include "framework/download_notice.h"

#include "app/download_notice_style.h"
#include "recording_opener.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using fw::DownloadFailure;

// What one line shows: its texts and the labels of its buttons.
struct Shown {
  // Labels are collected depth-first in widget order, so texts[0] is the line's first label; shows
  // and press rely on it being present.
  std::vector<std::string> texts;
  // buttons and button_widgets are filled together, so the same index names the same button; press
  // depends on that pairing.
  std::vector<std::string> buttons, tooltips;
  std::vector<GtkWidget*> button_widgets;
  // The last progress bar met in the walk; it stays null when the line shows no bar, which is how
  // tests check that a finished line dropped it.
  GtkWidget* bar = nullptr;
};

// Only what is shown counts: a hidden line shows nothing.
void collect(GtkWidget* widget, Shown& shown) {
  // A hidden widget hides its whole subtree: the return comes before any child is visited.
  if (!gtk_widget_get_visible(widget)) return;
  // A button gives only its label and its children are not walked, so the label widget inside the
  // button never lands in texts.
  if (GTK_IS_BUTTON(widget)) {
    shown.buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(widget)));
    shown.button_widgets.push_back(widget);
    return;
  }
  if (GTK_IS_LABEL(widget)) shown.texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
  // gtk_widget_get_tooltip_text returns a new copy, which is freed once it has been copied into
  // the record.
  if (gchar* tip = gtk_widget_get_tooltip_text(widget)) {
    shown.tooltips.emplace_back(tip);
    g_free(tip);
  }
  if (GTK_IS_PROGRESS_BAR(widget)) shown.bar = widget;
  // The lambda captures nothing, so it converts to the C callback; the record travels through the
  // gpointer argument.
  if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* c, gpointer s) { collect(c, *static_cast<Shown*>(s)); },
                          &shown);
}

// Gives one record per direct child of the notice's widget; a hidden child still gives an entry,
// but with empty lists.
std::vector<Shown> lines(fw::DownloadNotice& notice) {
  std::vector<Shown> all;
  GList* children = gtk_container_get_children(GTK_CONTAINER(notice.widget()));
  for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data), all.emplace_back());
  g_list_free(children);
  return all;
}

// Stops at the first button with that label; when none matches, the test is marked failed and the
// walk goes on.
void press(const Shown& line, const std::string& text) {
  for (size_t i = 0; i < line.buttons.size(); ++i)
    if (line.buttons[i] == text) return gtk_button_clicked(GTK_BUTTON(line.button_widgets[i]));
  ADD_FAILURE() << "no button " << text << " on " << line.texts[0];
}

// Whether a line about `file` is shown.
bool shows(fw::DownloadNotice& notice, const std::string& file) {
  // rfind at position 0 is a prefix test, and the added space keeps "a.wav" from matching a line
  // about "a.wav2.wav".
  for (const Shown& line : lines(notice))
    if (line.texts[0].rfind(file + " ", 0) == 0) return true;
  return false;
}

// Runs the main loop until `done` holds; false if it never does.
bool run_until(const std::function<bool()>& done) {
  // The ten-second deadline keeps a wait that never ends from hanging the suite; the caller gets
  // false instead.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The iteration does not block; when nothing was dispatched the loop sleeps 1 ms instead of
    // spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// SetUp sets this in place of the style's own delay, so saved lines go by themselves quickly
// enough to wait for.
constexpr std::chrono::milliseconds kHideAfter(300);

// The pointer crossing a line's border, as GTK reports it.
struct Crossing {
  GdkEventType type;
  GdkNotifyType detail;
};
// ANCESTOR detail means the pointer came from outside the line; a leave with INFERIOR detail means
// it moved onto a child such as a button and is still over the line.
constexpr Crossing kEnter{GDK_ENTER_NOTIFY, GDK_NOTIFY_ANCESTOR};
constexpr Crossing kOntoAButton{GDK_LEAVE_NOTIFY, GDK_NOTIFY_INFERIOR};
constexpr Crossing kLeave{GDK_LEAVE_NOTIFY, GDK_NOTIFY_ANCESTOR};

// The event carries only its type and detail, and it goes straight to the row's signal rather than
// through the window system; the handled result is ignored.
void cross(GtkWidget* row, Crossing crossing) {
  GdkEvent* event = gdk_event_new(crossing.type);
  event->crossing.detail = crossing.detail;
  gboolean handled = FALSE;
  g_signal_emit_by_name(row, crossing.type == GDK_ENTER_NOTIFY ? "enter-notify-event" : "leave-notify-event", event,
                        &handled);
  gdk_event_free(event);
}

// The newest line is the last child; this needs at least one row, since g_list_last of an empty
// list is null.
GtkWidget* last_row(fw::DownloadNotice& notice) {
  GList* rows = gtk_container_get_children(GTK_CONTAINER(notice.widget()));
  GtkWidget* row = GTK_WIDGET(g_list_last(rows)->data);
  g_list_free(rows);
  return row;
}

class Notice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display"; }
  void SetUp() override {
    auto style = app::download_notice_style();
    style.hide_after = kHideAfter;
    // Keeping the notice optional lets SetUp build it after opener_, which it is given, and lets
    // TearDown destroy it while opener_ still exists.
    notice_.emplace(opener_, std::move(style));
  }
  void TearDown() override { notice_.reset(); }
  std::string home(const char* rest) { return std::string(g_get_home_dir()) + rest; }

  RecordingOpener opener_;
  std::optional<fw::DownloadNotice> notice_;
};

// While running, the line offers only cancel and close; once saved, it offers open and reveal, and
// both actions reach the opener with the full path.
TEST_F(Notice, ASavedLineNamesFileAndFolderAndHandsBothActionsToTheOpener) {
  const std::string path = home("/Downloads/Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3");
  int cancels = 0;
  auto line = notice_->add(path, [&] { ++cancels; });
  auto shown = lines(*notice_);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].texts,
            std::vector<std::string>{"Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 wird in Downloads gespeichert …"});
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Abbrechen", "\u00D7"}));  // nothing to open yet
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(shown[0].button_widgets[1])), "Schließen");
  ASSERT_TRUE(shown[0].bar);
  line->progress(0.25);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(shown[0].bar)), 0.25);

  line->saved();
  shown = lines(*notice_);
  EXPECT_EQ(shown[0].texts,
            std::vector<std::string>{"Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 gespeichert in Downloads"});
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Öffnen", "Im Ordner zeigen", "\u00D7"}));
  EXPECT_FALSE(shown[0].bar);
  press(shown[0], "Öffnen");
  press(shown[0], "Im Ordner zeigen");
  // Opening goes by path: the opener's other record, opened, stays empty.
  EXPECT_EQ(opener_.opened_paths, std::vector<std::string>{path});
  EXPECT_EQ(opener_.revealed, std::vector<std::string>{path});
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(Notice, AFailedLineSaysWhyAndKeepsNamesAsTheyAre) {
  const struct {
    DownloadFailure why;
    const char* reason;
  } cases[] = {
      {DownloadFailure::kFolderNotWritable, "Keine Berechtigung, in Aufnahmen zu schreiben."},
      {DownloadFailure::kFolderMissing, "Den Ordner Aufnahmen gibt es nicht."},
      {DownloadFailure::kDiskFull, "Auf dem Datenträger ist nicht genug Platz."},
      {DownloadFailure::kCancelled, "Der Download wurde abgebrochen."},
      {DownloadFailure::kOther, "Die Datei konnte nicht geschrieben werden."},
  };
  // A name that holds a placeholder is shown as it is.
  for (const auto& c : cases) notice_->add("/srv/Aufnahmen/a{folder}.wav")->failed(c.why);
  const auto shown = lines(*notice_);
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].texts, (std::vector<std::string>{"a{folder}.wav nicht gespeichert", cases[i].reason}));
    EXPECT_EQ(shown[i].buttons, std::vector<std::string>{"\u00D7"});  // no file to open
    EXPECT_FALSE(shown[i].bar);
  }
}

TEST_F(Notice, SavedLinesGoByThemselvesFailedOnesStayAndClosedOnesIgnoreLateNews) {
  auto saved = notice_->add("/srv/a.wav");
  auto failed = notice_->add("/srv/b.wav");
  auto closed = notice_->add("/srv/c.wav");
  auto running = notice_->add("/srv/d.wav");
  // Index 2 is c.wav; closing it removes its row, leaving three.
  press(lines(*notice_)[2], "\u00D7");
  ASSERT_EQ(lines(*notice_).size(), 3u);
  // The engine reports on after the user closed the line.
  closed->progress(0.5);
  closed->saved();
  closed->failed(DownloadFailure::kOther);
  saved->saved();
  failed->failed(DownloadFailure::kDiskFull);
  // Only the saved line goes by itself; the failed and the running lines remain.
  ASSERT_TRUE(run_until([&] { return !shows(*notice_, "a.wav"); }));
  const auto shown = lines(*notice_);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].texts,
            (std::vector<std::string>{"b.wav nicht gespeichert", "Auf dem Datenträger ist nicht genug Platz."}));
  EXPECT_EQ(shown[1].texts, std::vector<std::string>{"d.wav wird in srv gespeichert …"});
  // A line whose widgets went is still safe to report to.
  saved->progress(1);
  saved->saved();
}

// A saved line the pointer never touches, saved after the line under test had its say:
// once it has gone by itself, the line under test would have gone too.
class NoticeWithWitness : public Notice {
 protected:
  // The witness is saved after the line under test reached its state and shares its hide delay, so
  // once the witness has gone, that delay has passed for the earlier line as well.
  void wait_for_a_witness_to_go() {
    notice_->add("/srv/witness.wav")->saved();
    ASSERT_TRUE(run_until([&] { return !shows(*notice_, "witness.wav"); }));
  }
};

TEST_F(NoticeWithWitness, ASavedLineStaysWhileThePointerIsOnIt) {
  auto line = notice_->add("/srv/a.wav");
  GtkWidget* row = last_row(*notice_);
  cross(row, kEnter);
  line->saved();
  wait_for_a_witness_to_go();
  EXPECT_TRUE(shows(*notice_, "a.wav"));
  // Moving onto a button must not count as leaving the line, so the saved line still stays.
  cross(row, kOntoAButton);
  wait_for_a_witness_to_go();
  EXPECT_TRUE(shows(*notice_, "a.wav"));
  // Only a real leave lets the hide delay start, after which the line goes.
  cross(row, kLeave);
  EXPECT_TRUE(run_until([&] { return !shows(*notice_, "a.wav"); }));
}

// A failed line is the only word of what went wrong.
TEST_F(NoticeWithWitness, AFailedLineStaysUntilClosedWhateverThePointerDoes) {
  const struct {
    const char* file;
    std::vector<Crossing> before, after;  // the failure
  } cases[] = {
      {"crossed-once-failed.wav", {}, {kEnter, kLeave}},
      {"resting-on-it-as-it-failed.wav", {kEnter}, {kLeave}},
      {"crossed-while-running.wav", {kEnter, kLeave}, {}},
      {"over-a-button-and-out-twice.wav", {}, {kEnter, kOntoAButton, kLeave, kEnter, kLeave}},
  };
  // Holding the shared pointers keeps every line alive for the whole test.
  std::vector<std::shared_ptr<fw::DownloadLine>> failed;
  for (const auto& c : cases) {
    failed.push_back(notice_->add(std::string("/srv/") + c.file));
    GtkWidget* row = last_row(*notice_);
    for (Crossing crossing : c.before) cross(row, crossing);
    // Each case's crossings are split around the failure, covering the pointer before, during and
    // after the line fails.
    failed.back()->failed(DownloadFailure::kDiskFull);
    for (Crossing crossing : c.after) cross(row, crossing);
  }
  wait_for_a_witness_to_go();
  const auto shown = lines(*notice_);
  for (const auto& c : cases) {
    const std::vector<std::string> texts{std::string(c.file) + " nicht gespeichert",
                                         "Auf dem Datenträger ist nicht genug Platz."};
    // Each failed line is looked for anywhere in the column rather than at a fixed index.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Shown& line) { return line.texts == texts; }))
        << c.file;
  }
  ASSERT_FALSE(shown.empty());
  // Closing by hand is what removes a failed line: one row fewer.
  press(shown[0], "\u00D7");
  EXPECT_EQ(lines(*notice_).size(), shown.size() - 1);
}

TEST_F(Notice, CancelStopsARunningSaveOnlyWhileTheDownloadLasts) {
  int cancels = 0;
  auto running = notice_->add("/srv/a.wav", [&] { ++cancels; });
  auto gone = notice_->add("/srv/b.wav", [&] { ++cancels; });
  auto unstoppable = notice_->add("/srv/c.wav");  // no download behind it to stop
  // forget_cancel takes away the cancel button, as does adding a line without a callback.
  gone->forget_cancel();
  auto shown = lines(*notice_);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Abbrechen", "\u00D7"}));
  EXPECT_EQ(shown[1].buttons, std::vector<std::string>{"\u00D7"});
  EXPECT_EQ(shown[2].buttons, std::vector<std::string>{"\u00D7"});
  press(shown[0], "Abbrechen");
  EXPECT_EQ(cancels, 1);
  // Pressing cancel only calls the callback; the line changes once the failure is reported, and
  // then it loses its cancel button.
  running->failed(DownloadFailure::kCancelled);  // as the engine then reports it
  shown = lines(*notice_);
  EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"a.wav nicht gespeichert", "Der Download wurde abgebrochen."}));
  EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"\u00D7"});
}

// Without a program for the file or a file manager, the line says so instead of nothing.
TEST_F(Notice, AnActionThatFindsNoProgramSaysSoOnTheLine) {
  const struct {
    const char* action;
    const char* reason;
  } cases[] = {
      {"Öffnen", "Kein Programm zum Öffnen gefunden."},
      {"Im Ordner zeigen", "Kein Dateimanager zum Zeigen gefunden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // With fail set, the opener answers with an error, and the line adds the reason as a second
    // text.
    opener_.fail = true;
    notice_->add("/srv/a.wav")->saved();
    press(lines(*notice_).back(), c.action);
    EXPECT_EQ(lines(*notice_).back().texts, (std::vector<std::string>{"a.wav gespeichert in srv", c.reason}));
    opener_.fail = false;
    // The line for b.wav is added after, so back() now means it; a successful action adds no text.
    notice_->add("/srv/b.wav")->saved();
    press(lines(*notice_).back(), c.action);
    EXPECT_EQ(lines(*notice_).back().texts, std::vector<std::string>{"b.wav gespeichert in srv"});
  }
}

// Touching the gone line here passes unseen in a release build; the unit tests' run under
// AddressSanitizer stops at it.
TEST_F(Notice, AFileManagerAnsweringAfterTheLineWentTellsNoOne) {
  struct LateOpener : RecordingOpener {
    // The answer callback is held back so the test can give it after the line is closed and
    // released.
    Done pending;
    void reveal_item(const std::string&, Done done) override { pending = std::move(done); }
  } late;
  // A notice of its own with the default style, so no hide delay runs while the answer is pending.
  fw::DownloadNotice notice(late, app::download_notice_style());
  auto line = notice.add("/srv/a.wav");
  line->saved();
  press(lines(notice)[0], "Im Ordner zeigen");
  press(lines(notice)[0], "\u00D7");
  {
    const std::weak_ptr<fw::DownloadLine> gone = line;  // keeps the line's memory while it lasts
    line.reset();
    ASSERT_TRUE(gone.expired()) << "the line is kept until the answer";
  }
  // Answering late with an error must show nothing, as no line is left in the column.
  late.pending(fw::Error{"no file manager"});
  EXPECT_TRUE(lines(notice).empty());
}

// The window destroys the column it laid over the view; a save that starts later must
// find a column still safe to add to.
TEST_F(Notice, ALineAddedAfterTheWindowDestroyedTheColumnIsHarmless) {
  GtkWidget* overlay = gtk_overlay_new();
  // Sinking the floating reference lets the overlay be destroyed with its child and then released
  // without a dangling reference.
  g_object_ref_sink(overlay);
  gtk_container_add(GTK_CONTAINER(overlay), notice_->widget());
  gtk_widget_destroy(overlay);
  g_object_unref(overlay);
  // After the destroy, the notice's widget must still be a box that can take new lines.
  ASSERT_TRUE(GTK_IS_BOX(notice_->widget()));
  auto line = notice_->add("/srv/a.wav");
  line->progress(0.5);
  line->saved();
}

TEST(DownloadFolderName, IsTheFolderOrTheHomeFoldersOwnName) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"/home/anna/Downloads", "Downloads"},
      {"/home/anna/Downloads/", "Downloads"},
      {"/home/anna", "Persönlicher Ordner"},
      {"/home/anna/", "Persönlicher Ordner"},
      {"/home/annabel", "annabel"},
      {"/", "/"},
      {"/mnt/Aufnahmen \xff", "Aufnahmen \xEF\xBF\xBD"},  // not UTF-8: shown readable
  };
  // The folder's last component is used, whatever trailing slash; only the home folder itself, not
  // a folder merely starting with its path, gets the given name; "/" stays "/"; a byte that is not
  // UTF-8 is replaced.
  for (const auto& c : cases)
    EXPECT_EQ(fw::folder_display_name(c.folder, "/home/anna", "Persönlicher Ordner"), c.name) << c.folder;
}

TEST_F(Notice, TheFullPathShowsReadablyWhateverItsEncoding) {
  notice_->add("/mnt/Aufnahmen \xff/a.wav");
  // The tooltip carries the full path, with the same replacement for the byte that is not UTF-8.
  EXPECT_EQ(lines(*notice_)[0].tooltips, std::vector<std::string>{"/mnt/Aufnahmen \xEF\xBF\xBD/a.wav"});
}

}  // namespace
