#include "platform/input/testing/shortcuts_backend.h"

#include <gio/gio.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace nubrel::platform::input::testing {

namespace {

constexpr char kInterface[] = "org.freedesktop.impl.portal.GlobalShortcuts";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";

constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.impl.portal.GlobalShortcuts'>"
    "<method name='CreateSession'><arg type='o' direction='in'/><arg type='o' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='u' direction='out'/><arg type='a{sv}' direction='out'/></method>"
    "<method name='BindShortcuts'><arg type='o' direction='in'/><arg type='o' direction='in'/>"
    "<arg type='a(sa{sv})' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' "
    "direction='in'/>"
    "<arg type='u' direction='out'/><arg type='a{sv}' direction='out'/></method>"
    "<method name='ListShortcuts'><arg type='o' direction='in'/><arg type='o' direction='in'/>"
    "<arg type='u' direction='out'/><arg type='a{sv}' direction='out'/></method>"
    "<signal name='Activated'><arg type='o'/><arg type='s'/><arg type='t'/><arg "
    "type='a{sv}'/></signal>"
    "<signal name='Deactivated'><arg type='o'/><arg type='s'/><arg type='t'/><arg "
    "type='a{sv}'/></signal>"
    "<signal name='ShortcutsChanged'><arg type='o'/><arg type='a(sa{sv})'/></signal>"
    "<property name='version' type='u' access='read'/>"
    "</interface></node>";

const gchar* text_option(GVariant* values, const char* key) {
  const gchar* text = "";
  g_variant_lookup(values, key, "&s", &text);
  return text;
}

}  // namespace

struct ShortcutsBackend::Service {
  std::string address;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  std::thread thread;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::string> assigned;
  std::vector<RequestedShortcut> bound;
  std::map<std::string, std::string> in_force;  // by id, as last answered or changed
  int sessions = 0;
  int binds = 0;
  std::string session;

  GVariant* shortcuts_variant(const std::vector<RequestedShortcut>& shortcuts) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    for (const auto& shortcut : shortcuts) {
      GVariantBuilder values;
      g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&values, "{sv}", "description",
                            g_variant_new_string(shortcut.description.c_str()));
      g_variant_builder_add(&values, "{sv}", "trigger_description",
                            g_variant_new_string(in_force[shortcut.id].c_str()));
      g_variant_builder_add(&list, "(sa{sv})", shortcut.id.c_str(), &values);
    }
    return g_variant_builder_end(&list);
  }

  GVariant* bind(GVariant* parameters) {
    GVariant* shortcuts = g_variant_get_child_value(parameters, 2);
    std::vector<RequestedShortcut> requested;
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* values = nullptr;
    while (g_variant_iter_loop(&iter, "(&s@a{sv})", &id, &values)) {
      requested.push_back(
          {id, text_option(values, "description"), text_option(values, "preferred_trigger")});
    }
    g_variant_unref(shortcuts);
    std::lock_guard lock(mutex);
    for (const auto& shortcut : requested) {
      auto chosen = assigned.find(shortcut.id);
      in_force[shortcut.id] =
          chosen != assigned.end() ? chosen->second : shortcut.preferred_trigger;
    }
    bound = requested;
    ++binds;
    changed.notify_all();
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&results, "{sv}", "shortcuts", shortcuts_variant(requested));
    return g_variant_new("(u@a{sv})", 0u, g_variant_builder_end(&results));
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer data) {
    auto* self = static_cast<Service*>(data);
    std::string_view name(method);
    if (name == "BindShortcuts") {
      g_dbus_method_invocation_return_value(invocation, self->bind(parameters));
      return;
    }
    if (name == "CreateSession") {
      const gchar* session = nullptr;
      g_variant_get_child(parameters, 1, "&o", &session);
      std::lock_guard lock(self->mutex);
      self->session = session;
      ++self->sessions;
      self->changed.notify_all();
    }
    GVariantBuilder empty;
    g_variant_builder_init(&empty, G_VARIANT_TYPE("a{sv}"));
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@a{sv})", 0u, g_variant_builder_end(&empty)));
  }

  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GError**, gpointer) {
    return g_variant_new_uint32(1);
  }

  void serve(std::promise<bool>& ready) {
    context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop = g_main_loop_new(context, FALSE);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection =
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    guint registration = 0;
    if (connection != nullptr) {
      static const GDBusInterfaceVTable vtable = {on_call, on_property, nullptr, {}};
      registration = g_dbus_connection_register_object(connection, kPath, info->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", kBusName, 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      guint32 outcome = 0;
      if (reply != nullptr) {
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
      }
      ready.set_value(outcome == 1);  // the primary owner
      g_main_loop_run(loop);
      g_dbus_connection_unregister_object(connection, registration);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    } else {
      ready.set_value(false);
    }
    g_dbus_node_info_unref(info);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  void emit(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection, nullptr, kPath, kInterface, signal, parameters,
                                  nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }

  GVariant* activation(const std::string& id) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    std::lock_guard lock(mutex);
    return g_variant_new("(ost@a{sv})", session.c_str(), id.c_str(),
                         guint64(g_get_monotonic_time() / 1000), g_variant_builder_end(&options));
  }
};

portal::testing::PortalBackend ShortcutsBackend::backend() {
  return {"nubreltest", kBusName, {kInterface}};
}

ShortcutsBackend::ShortcutsBackend(const std::string& bus_address)
    : service_(std::make_unique<Service>()) {
  service_->address = bus_address;
  std::promise<bool> ready;
  auto answer = ready.get_future();
  service_->thread = std::thread([this, &ready] { service_->serve(ready); });
  running_ = answer.get();
}

ShortcutsBackend::~ShortcutsBackend() {
  if (service_->loop != nullptr) {
    GMainLoop* loop = service_->loop;
    g_main_context_invoke(
        service_->context,
        [](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop);
  }
  service_->thread.join();
}

void ShortcutsBackend::assign(const std::string& id, const std::string& trigger_description) {
  std::lock_guard lock(service_->mutex);
  service_->assigned[id] = trigger_description;
}

std::optional<std::vector<RequestedShortcut>> ShortcutsBackend::wait_for_bind(
    const std::function<bool(const std::vector<RequestedShortcut>&)>& done,
    std::chrono::seconds limit) {
  std::unique_lock lock(service_->mutex);
  if (!service_->changed.wait_for(lock, limit,
                                  [&] { return service_->binds > 0 && done(service_->bound); })) {
    return std::nullopt;
  }
  return service_->bound;
}

int ShortcutsBackend::binds() const {
  std::lock_guard lock(service_->mutex);
  return service_->binds;
}

int ShortcutsBackend::sessions() const {
  std::lock_guard lock(service_->mutex);
  return service_->sessions;
}

void ShortcutsBackend::activate(const std::string& id) {
  service_->emit("Activated", service_->activation(id));
}

void ShortcutsBackend::deactivate(const std::string& id) {
  service_->emit("Deactivated", service_->activation(id));
}

void ShortcutsBackend::change_trigger(const std::string& id,
                                      const std::string& trigger_description) {
  GVariant* shortcuts = nullptr;
  std::string session;
  {
    std::lock_guard lock(service_->mutex);
    service_->in_force[id] = trigger_description;
    shortcuts = service_->shortcuts_variant(service_->bound);
    session = service_->session;
  }
  service_->emit("ShortcutsChanged", g_variant_new("(o@a(sa{sv}))", session.c_str(), shortcuts));
}

}  // namespace nubrel::platform::input::testing
