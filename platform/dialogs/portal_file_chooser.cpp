// org.freedesktop.portal.FileChooser.OpenFile: the call answers a request object at once, and
// the choice arrives later as that object's Response signal. The signal is subscribed to before
// the call, under the request path that our handle token makes predictable, on a main context
// of this thread's own.
#include <gio/gio.h>

#include <string>

#include "platform/dialogs/detail/any_case_pattern.h"
#include "platform/dialogs/detail/path_text.h"
#include "platform/dialogs/file_chooser.h"

namespace nubrel::platform::dialogs {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr int kCallTimeoutMs = 25'000;
constexpr guint32 kResponseSuccess = 0;

struct Wait {
  GMainContext* context = nullptr;
  bool answered = false;
  bool portal_gone = false;
  guint32 response = 2;
  GVariant* results = nullptr;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  if (wait->answered) return;
  wait->answered = true;
  g_variant_get(parameters, "(u@a{sv})", &wait->response, &wait->results);
  g_main_context_wakeup(wait->context);
}

void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  const gchar* new_owner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &new_owner);
  if (new_owner == nullptr || *new_owner == '\0') wait->portal_gone = true;
  g_main_context_wakeup(wait->context);
}

// The unique name without its colon, dots as underscores: ":1.42" gives "1_42".
std::string sender_part(GDBusConnection* bus) {
  std::string name = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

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

Choice ask(GDBusConnection* bus, GMainContext* context, const FileFilter& filter) {
  const std::string token = "nubrel" + sender_part(bus) + std::to_string(g_random_int());
  const std::string request_path = std::string(kPortalPath) + "/request/" + sender_part(bus) + "/" + token;
  Wait wait;
  wait.context = context;
  guint response = g_dbus_connection_signal_subscribe(bus, nullptr, kRequest, "Response", request_path.c_str(),
                                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response,
                                                      &wait, nullptr);
  guint owner = g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                   "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
                                                   G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, &wait, nullptr);
  GError* failure = nullptr;
  GVariant* handle = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kFileChooser, "OpenFile",
                                                 open_file_options(filter, token), G_VARIANT_TYPE("(o)"),
                                                 G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
  Choice choice;
  if (handle != nullptr) {
    g_variant_unref(handle);
    while (!wait.answered && !wait.portal_gone) g_main_context_iteration(context, TRUE);
    if (wait.answered) {
      choice = wait.response == kResponseSuccess ? chosen_file(wait.results) : Choice{Choice::Outcome::cancelled, {}};
    }
  } else {
    g_error_free(failure);
  }
  if (wait.results != nullptr) g_variant_unref(wait.results);
  g_dbus_connection_signal_unsubscribe(bus, owner);
  g_dbus_connection_signal_unsubscribe(bus, response);
  return choice;
}

}  // namespace

Choice choose_with_portal(const FileFilter& filter) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Choice choice;
  // A bus of this call's own delivers its signals to the context pushed above.
  if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    if (GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr)) {
      choice = ask(bus, context, filter);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_free(address);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return choice;
}

}  // namespace nubrel::platform::dialogs
