#include "platform/portal/portal_bus.h"

#include <utility>

namespace nubrel::platform::portal {

namespace {

// The unique name without its colon, dots as underscores: ":1.42" gives "1_42".
std::string sender_part(GDBusConnection* connection) {
  std::string name = g_dbus_connection_get_unique_name(connection) + 1;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

}  // namespace

std::unique_ptr<ThreadBus> ThreadBus::open() {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GDBusConnection* connection = nullptr;
  // A connection made while the context is pushed delivers its signals there.
  if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    g_free(address);
  }
  if (connection == nullptr) {
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return nullptr;
  }
  return std::unique_ptr<ThreadBus>(new ThreadBus(context, connection));
}

ThreadBus::ThreadBus(GMainContext* context, GDBusConnection* connection)
    : context_(context), connection_(connection) {}

ThreadBus::~ThreadBus() {
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

bool ThreadBus::call(const char* interface, const char* method, GVariant* parameters,
                     const GVariantType* reply_type, GVariant** reply) const {
  GError* failure = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(
      connection_, kPortalName, kPortalPath, interface, method, parameters, reply_type,
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
  if (answer == nullptr) {
    g_error_free(failure);
    return false;
  }
  if (reply != nullptr) {
    *reply = answer;
  } else {
    g_variant_unref(answer);
  }
  return true;
}

std::string ThreadBus::new_token(std::string_view prefix) {
  return std::string(prefix) + std::to_string(++tokens_);
}

std::string ThreadBus::request_path(std::string_view token) const {
  return std::string(kPortalPath) + "/request/" + sender_part(connection_) + "/" +
         std::string(token);
}

std::string ThreadBus::session_path(std::string_view token) const {
  return std::string(kPortalPath) + "/session/" + sender_part(connection_) + "/" +
         std::string(token);
}

ResponseWatch::ResponseWatch(GDBusConnection* connection, const std::string& request_path,
                             Answer answer)
    : connection_(connection), answer_(std::move(answer)) {
  subscription_ = g_dbus_connection_signal_subscribe(
      connection, nullptr, "org.freedesktop.portal.Request", "Response", request_path.c_str(),
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, this, nullptr);
}

ResponseWatch::~ResponseWatch() {
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
}

void ResponseWatch::on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer data) {
  auto* watch = static_cast<ResponseWatch*>(data);
  if (watch->answered_ || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  watch->answered_ = true;
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  watch->answer_(response, results);
  g_variant_unref(results);
}

PortalGoneWatch::PortalGoneWatch(GDBusConnection* connection, std::function<void()> gone)
    : connection_(connection), gone_(std::move(gone)) {
  subscription_ =
      g_dbus_connection_signal_subscribe(connection, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                         "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, this, nullptr);
}

PortalGoneWatch::~PortalGoneWatch() {
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
}

void PortalGoneWatch::on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar*, GVariant* parameters, gpointer data) {
  auto* watch = static_cast<PortalGoneWatch*>(data);
  const gchar* new_owner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &new_owner);
  if (watch->gone_ && (new_owner == nullptr || *new_owner == '\0'))
    std::exchange(watch->gone_, nullptr)();
}

}  // namespace nubrel::platform::portal
