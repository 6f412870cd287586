// org.freedesktop.portal.FileChooser.OpenFile: the call answers a request object at once, and
// the choice arrives later as that object's Response signal, on a main context of this thread's
// own.
#include <gio/gio.h>

#include <string>

#include "platform/dialogs/detail/any_case_pattern.h"
#include "platform/dialogs/detail/path_text.h"
#include "platform/dialogs/file_chooser.h"
#include "platform/portal/portal_bus.h"

namespace nubrel::platform::dialogs {

namespace {

constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";

GVariant* open_file_options(const FileFilter& filter, const std::string& token) {
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  for (const auto& extension : filter.extensions) {
    g_variant_builder_add(&patterns, "(us)", 0u, detail::any_case_pattern(extension).c_str());
  }
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  g_variant_builder_add(&filters, "(sa(us))", filter.name.c_str(), &patterns);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
  // No parent window and no title: the portal's own.
  return g_variant_new("(ss@a{sv})", "", "", g_variant_builder_end(&options));
}

Choice chosen_file(GVariant* results) {
  Choice choice{Choice::Outcome::cancelled, {}};
  const gchar** uris = nullptr;
  if (results == nullptr || !g_variant_lookup(results, "uris", "^a&s", &uris)) return choice;
  if (uris != nullptr && uris[0] != nullptr) {
    if (gchar* filename = g_filename_from_uri(uris[0], nullptr, nullptr)) {
      choice = {Choice::Outcome::chosen, detail::path_text(filename)};
      g_free(filename);
    }
  }
  g_free(uris);
  return choice;
}

Choice ask(portal::ThreadBus& bus, const FileFilter& filter) {
  const std::string token = bus.new_token("nubrel_open");
  bool answered = false, portal_gone = false;
  Choice choice;
  portal::ResponseWatch response(
      bus.connection(), bus.request_path(token), [&](guint32 code, GVariant* results) {
        answered = true;
        choice = code == portal::kResponseSuccess ? chosen_file(results)
                                                  : Choice{Choice::Outcome::cancelled, {}};
      });
  portal::PortalGoneWatch gone(bus.connection(), [&] { portal_gone = true; });
  if (!bus.call(kFileChooser, "OpenFile", open_file_options(filter, token), G_VARIANT_TYPE("(o)")))
    return Choice{};
  while (!answered && !portal_gone) g_main_context_iteration(bus.context(), TRUE);
  return choice;
}

}  // namespace

Choice choose_with_portal(const FileFilter& filter) {
  auto bus = portal::ThreadBus::open();
  return bus ? ask(*bus, filter) : Choice{};
}

}  // namespace nubrel::platform::dialogs
