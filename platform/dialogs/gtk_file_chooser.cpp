// GTK's chooser lives on the main thread: the calling thread posts it there and waits for the
// answer, which the dialog's response hands back.
#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "base/contained.h"
#include "platform/dialogs/detail/any_case_pattern.h"
#include "platform/dialogs/detail/gtk_filter.h"
#include "platform/dialogs/detail/path_text.h"
#include "platform/dialogs/file_chooser.h"

namespace nubrel::platform::dialogs {

namespace {

// Answers exactly once: a main loop that drops the posted call answers `unavailable`.
class Pending {
 public:
  ~Pending() {
    if (!answered_) answer_.set_value(Choice{});
  }
  std::future<Choice> future() { return answer_.get_future(); }
  void answer(Choice choice) {
    answered_ = true;
    answer_.set_value(std::move(choice));
  }

 private:
  std::promise<Choice> answer_;
  bool answered_ = false;
};

using PendingRef = std::shared_ptr<Pending>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingRef*>(data);
  run_contained("file chooser answer", [&] {
    Choice choice{Choice::Outcome::cancelled, {}};
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        std::string path = detail::path_text(filename);
        g_free(filename);
        choice = {Choice::Outcome::chosen, std::move(path)};
      }
    }
    (*pending)->answer(std::move(choice));
  });
  delete pending;
  g_object_unref(dialog);
}

void show(const FileFilter& filter, const PendingRef& pending) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_add_filter(chooser, detail::gtk_filter_of(filter));
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingRef(pending));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

namespace detail {

GtkFileFilter* gtk_filter_of(const FileFilter& filter) {
  GtkFileFilter* made = gtk_file_filter_new();
  gtk_file_filter_set_name(made, filter.name.c_str());
  for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(made, any_case_pattern(extension).c_str());
  return made;
}

}  // namespace detail

Choice choose_with_gtk(const FileFilter& filter, const PostToMain& post_to_main) {
  auto pending = std::make_shared<Pending>();
  auto answer = pending->future();
  post_to_main([filter, pending = std::move(pending)] { show(filter, pending); });
  return answer.get();
}

}  // namespace nubrel::platform::dialogs
