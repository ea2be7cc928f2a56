#include "framework/download_notice.h"

#include "framework/css_provider.h"
#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace fw {

struct NoticeShared {
  LinkOpener& opener;
  DownloadNoticeStyle style;
  GObjectPtr<GtkCssProvider> css;
};

namespace {

constexpr const char* kNoticeKey = "fw-download-notice";
constexpr const char* kLineKey = "fw-download-line";

// The rules sit on each of the notice's own widgets, so nothing else in the window changes.
std::string notice_css(const DownloadNoticeStyle& style) {
  const DownloadColours& c = style.colours;
  return ".fw-download-line { background-color: " + css_colour(c.surface) + "; color: " + css_colour(c.text) +
         "; border: 1px solid " + css_colour(c.border) +
         "; border-radius: 12px; padding: 8px 8px 8px 14px;"
         " box-shadow: 0 8px 28px rgba(0,0,0,0.55); font-family: " + style.font_family +
         "; font-size: 13px; }\n"
         ".fw-download-line label.fw-failed { color: " + css_colour(c.error) + "; }\n"
         ".fw-download-line button { background-image: none; background-color: " + css_colour(c.button) +
         "; color: " + css_colour(c.text) +
         "; border: 1px solid " + css_colour(c.border) +
         "; border-radius: 8px; padding: 4px 11px; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none;"
         " font-size: 12px; font-weight: 500; min-height: 0; }\n"
         ".fw-download-line button:hover { background-color: shade(" + css_colour(c.button) + ", 1.2); }\n"
         ".fw-download-line button.fw-primary { color: #ffffff; font-weight: 600; border-color: transparent;"
         " background-image: linear-gradient(" + css_colour(c.accent) + ", " + css_colour(c.accent_deep) + "); }\n"
         ".fw-download-line button.fw-close { background-color: transparent; border-color: transparent;"
         " padding: 0 7px; font-size: 17px; }\n"
         ".fw-download-line progressbar trough { min-height: 4px; border: none; border-radius: 2px;"
         " background-image: none; background-color: " + css_colour(c.border) + "; }\n"
         ".fw-download-line progressbar progress { min-height: 4px; border: none; border-radius: 2px;"
         " background-image: none; background-color: " + css_colour(c.accent) + "; }\n";
}

void style_tree(GtkWidget* widget, GtkStyleProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer p) {
      style_tree(child, static_cast<GtkStyleProvider*>(p));
    }, css);
}

// One pass over `text`: a name that itself holds "{folder}" stays as it is.
std::string fill_in(const std::string& text, std::initializer_list<std::pair<const char*, const std::string&>> values) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool hit = false;
    for (const auto& [key, value] : values)
      if (text.compare(at, std::strlen(key), key) == 0) {
        out += value;
        at += std::strlen(key);
        hit = true;
        break;
      }
    if (!hit) out += text[at++];
  }
  return out;
}

const std::string& reason_text(const DownloadTexts& texts, DownloadFailure why) {
  switch (why) {
    case DownloadFailure::kFolderNotWritable: return texts.folder_not_writable;
    case DownloadFailure::kFolderMissing: return texts.folder_missing;
    case DownloadFailure::kDiskFull: return texts.disk_full;
    case DownloadFailure::kCancelled: return texts.cancelled;
    case DownloadFailure::kOther: break;
  }
  return texts.other;
}

GtkWidget* button(const std::string& text, const char* css_class) {
  GtkWidget* b = gtk_button_new_with_label(text.c_str());
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_widget_set_focus_on_click(b, FALSE);  // a click leaves the keyboard in the page
  if (css_class) gtk_style_context_add_class(gtk_widget_get_style_context(b), css_class);
  return b;
}

// GTK draws the column wherever its lines' shadows reach as that part of the window is
// repainted, also past the window GtkOverlay gives the column; but as lines change and go
// it repaints only within that window, so what the column drew past it would stay.
gboolean draw_within_column(GtkWidget* column, cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(column), gtk_widget_get_allocated_height(column));
  cairo_clip(cr);
  GTK_WIDGET_GET_CLASS(column)->draw(column, cr);
  return TRUE;  // drawn: not once more without the clip
}

std::string display_basename(const std::string& path) {
  return GCharPtr(g_filename_display_basename(path.c_str())).get();
}

std::string folder_of(const std::string& path) { return GCharPtr(g_path_get_dirname(path.c_str())).get(); }

}  // namespace

std::string folder_display_name(const std::string& folder, const std::string& home, const std::string& home_name) {
  auto trimmed = [](std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  };
  if (trimmed(folder) == trimmed(home)) return home_name;
  return display_basename(trimmed(folder));
}

DownloadLine::DownloadLine(std::shared_ptr<const NoticeShared> shared, std::string path, std::function<void()> cancel)
    : shared_(std::move(shared)),
      path_(std::move(path)),
      file_(display_basename(path_)),
      folder_(folder_display_name(folder_of(path_), g_get_home_dir(), shared_->style.texts.home_folder)),
      cancel_(std::move(cancel)) {}

std::string DownloadLine::sentence(const std::string& text) const {
  return fill_in(text, {{"{file}", file_}, {"{folder}", folder_}});
}

GtkWidget* DownloadLine::build(std::shared_ptr<DownloadLine> self) {
  GtkWidget* close = make_widgets();
  // The widgets keep the line alive; a closed line forgets them.
  g_object_set_data_full(G_OBJECT(row_), kLineKey, new std::shared_ptr<DownloadLine>(std::move(self)),
                         [](gpointer p) { delete static_cast<std::shared_ptr<DownloadLine>*>(p); });
  connect(close);
  return row_;
}

// Makes the line's widgets and answers its close button.
GtkWidget* DownloadLine::make_widgets() {
  const DownloadTexts& texts = shared_->style.texts;
  // The line's box is drawn; the event box around it only sees the pointer, so that a
  // saved line stays while the pointer is on it.
  row_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(row_), FALSE);
  gtk_widget_set_no_show_all(row_, TRUE);  // which parts show is the line's state
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "fw-download-line");
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  label_ = gtk_label_new(sentence(texts.saving).c_str());  // plain text: names are never markup
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);  // the extension stays in sight
  gtk_label_set_max_width_chars(GTK_LABEL(label_), 64);
  gtk_widget_set_hexpand(label_, TRUE);
  // The folder's name may be in any encoding; a tooltip must be UTF-8.
  gtk_widget_set_tooltip_text(label_, GCharPtr(g_filename_display_name(path_.c_str())).get());
  open_ = button(texts.open, "fw-primary");
  reveal_ = button(texts.show_in_folder, nullptr);
  cancel_button_ = button(texts.cancel, nullptr);
  GtkWidget* close = button("\u00D7", "fw-close");
  gtk_widget_set_tooltip_text(close, texts.close.c_str());
  atk_object_set_name(gtk_widget_get_accessible(close), texts.close.c_str());  // not "×" to a screen reader
  bar_ = gtk_progress_bar_new();
  reason_ = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(reason_), 0);
  gtk_label_set_line_wrap(GTK_LABEL(reason_), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(reason_), "fw-failed");
  for (GtkWidget* w : {label_, open_, reveal_, cancel_button_, close})
    gtk_box_pack_start(GTK_BOX(top), w, FALSE, TRUE, 0);
  for (GtkWidget* w : {top, bar_, reason_}) gtk_box_pack_start(GTK_BOX(box), w, FALSE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(row_), box);
  for (GtkWidget* w : {label_, close, bar_, top, box, row_}) gtk_widget_show(w);
  gtk_widget_set_visible(cancel_button_, static_cast<bool>(cancel_));
  style_tree(row_, GTK_STYLE_PROVIDER(shared_->css.get()));
  return close;
}

void DownloadLine::connect(GtkWidget* close) {
  g_signal_connect_swapped(row_, "destroy", G_CALLBACK(+[](DownloadLine* l) { l->forget_widgets(); }), this);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), row_);
  g_signal_connect_swapped(open_, "clicked", G_CALLBACK(+[](DownloadLine* l) { l->open(); }), this);
  g_signal_connect_swapped(reveal_, "clicked", G_CALLBACK(+[](DownloadLine* l) { l->reveal(); }), this);
  g_signal_connect_swapped(cancel_button_, "clicked", G_CALLBACK(+[](DownloadLine* l) {
                             if (l->cancel_) l->cancel_();  // the engine then reports the failure
                           }),
                           this);
  gtk_widget_add_events(row_, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect_swapped(row_, "enter-notify-event", G_CALLBACK(+[](DownloadLine* l) -> gboolean {
                             l->pointer_inside_ = true;
                             if (l->hide_source_) g_source_remove(l->hide_source_);
                             l->hide_source_ = 0;
                             return FALSE;
                           }), this);
  // Moving onto a button inside the line is no leaving.
  g_signal_connect_swapped(row_, "leave-notify-event",
                           G_CALLBACK(+[](DownloadLine* l, GdkEventCrossing* e) -> gboolean {
                             if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
                             l->pointer_inside_ = false;
                             if (l->state_ == State::kSaved) l->hide_later();  // a failure stays
                             return FALSE;
                           }),
                           this);
}

void DownloadLine::forget_widgets() {
  if (hide_source_) g_source_remove(hide_source_);
  hide_source_ = 0;
  row_ = label_ = bar_ = open_ = reveal_ = cancel_button_ = reason_ = nullptr;
}

void DownloadLine::open() {
  if (shared_->opener.open_path(path_)) action_failed(shared_->style.texts.open_failed);
}

// The file manager may answer after the line went; then there is no one to tell.
void DownloadLine::reveal() {
  shared_->opener.reveal_item(path_, [line = weak_from_this()](Status status) {
    if (auto l = line.lock(); l && status) l->action_failed(l->shared_->style.texts.reveal_failed);
  });
}

void DownloadLine::action_failed(const std::string& reason) {
  if (!row_) return;
  gtk_label_set_text(GTK_LABEL(reason_), sentence(reason).c_str());
  gtk_widget_show(reason_);
}

void DownloadLine::hide_later() {
  if (hide_source_) g_source_remove(hide_source_);
  hide_source_ = g_timeout_add(static_cast<guint>(shared_->style.hide_after.count()), [](gpointer p) -> gboolean {
    auto* line = static_cast<DownloadLine*>(p);
    line->hide_source_ = 0;
    gtk_widget_destroy(line->row_);  // may end the line: nothing of it is used after this
    return G_SOURCE_REMOVE;
  }, this);
}

void DownloadLine::progress(double fraction) {
  if (!row_ || state_ != State::kRunning) return;
  if (fraction > 0)
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), fraction);
  else
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
}

void DownloadLine::forget_cancel() {
  cancel_ = nullptr;
  if (row_) gtk_widget_hide(cancel_button_);
}

void DownloadLine::saved() {
  if (!row_ || state_ != State::kRunning) return;
  state_ = State::kSaved;
  gtk_label_set_text(GTK_LABEL(label_), sentence(shared_->style.texts.saved).c_str());
  gtk_widget_hide(bar_);
  gtk_widget_hide(cancel_button_);
  gtk_widget_show(open_);
  gtk_widget_show(reveal_);
  if (!pointer_inside_) hide_later();
}

void DownloadLine::failed(DownloadFailure why) {
  if (!row_ || state_ != State::kRunning) return;
  state_ = State::kFailed;
  const DownloadTexts& texts = shared_->style.texts;
  // A failure stays until the user closes it: it is the only word of what went wrong.
  gtk_label_set_text(GTK_LABEL(label_), sentence(texts.failed).c_str());
  gtk_label_set_text(GTK_LABEL(reason_), sentence(reason_text(texts, why)).c_str());
  gtk_widget_hide(bar_);
  gtk_widget_hide(cancel_button_);
  gtk_widget_show(reason_);
}

DownloadNotice::DownloadNotice(LinkOpener& opener, DownloadNoticeStyle style)
    : column_(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 8)))) {
  auto css = css_provider(notice_css(style));
  shared_ = std::make_shared<const NoticeShared>(NoticeShared{opener, std::move(style), std::move(css)});
  GtkWidget* column = column_.get();
  gtk_widget_set_halign(column, GTK_ALIGN_END);
  gtk_widget_set_valign(column, GTK_ALIGN_END);
  gtk_widget_set_margin_end(column, 20);
  gtk_widget_set_margin_bottom(column, 20);
  gtk_style_context_add_class(gtk_widget_get_style_context(column), "fw-download-notice");
  g_signal_connect(column, "draw", G_CALLBACK(draw_within_column), nullptr);
}

// The lines go with the column; each ends when its widgets do.
DownloadNotice::~DownloadNotice() { gtk_widget_destroy(column_.get()); }

std::shared_ptr<DownloadLine> DownloadNotice::add(const std::string& path, std::function<void()> cancel) {
  auto line = std::make_shared<DownloadLine>(shared_, path, std::move(cancel));
  gtk_box_pack_start(GTK_BOX(column_.get()), line->build(line), FALSE, TRUE, 0);
  gtk_widget_show(column_.get());
  return line;
}

void attach_download_notice(WebKitWebView* view, std::unique_ptr<DownloadNotice> notice) {
  g_object_set_data_full(G_OBJECT(view), kNoticeKey, notice.release(),
                         [](gpointer p) { delete static_cast<DownloadNotice*>(p); });
}

DownloadNotice* download_notice_of(WebKitWebView* view) {
  return view ? static_cast<DownloadNotice*>(g_object_get_data(G_OBJECT(view), kNoticeKey)) : nullptr;
}

}  // namespace fw
