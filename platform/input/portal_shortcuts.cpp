// org.freedesktop.portal.GlobalShortcuts: one session for the client's life, whose shortcuts are
// bound again whenever they change. Its calls answer through request objects (platform/portal),
// on this source's own connection and main context. What the portal sends is outside input: an
// unknown shortcut, a repeated activation or a deactivation without one changes nothing.
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/input/input_sources.h"
#include "platform/portal/portal_bus.h"

namespace nubrel::platform::input {

namespace {

using portal::kPortalName;
using portal::kPortalPath;

constexpr char kInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr guint kAnswerLimitSeconds = 25;

// Desktops word triggers their own way ("Ctrl+Shift+F9" for "CTRL+SHIFT+F9").
bool same_trigger(std::string_view a, std::string_view b) {
  auto letters = [](std::string_view text) {
    std::string kept;
    for (char c : text) {
      if (c != ' ') kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return kept;
  };
  return letters(a) == letters(b);
}

// Runs the thread's context until `done` holds or the limit has passed.
template <class Done>
bool iterate_until(GMainContext* context, Done done) {
  bool late = false;
  GSource* timer = g_timeout_source_new_seconds(kAnswerLimitSeconds);
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
      &late, nullptr);
  g_source_attach(timer, context);
  while (!done() && !late) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  return done();
}

GVariant* token_options(const std::string& handle_token, const std::string& session_token = {}) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token",
                        g_variant_new_string(handle_token.c_str()));
  if (!session_token.empty()) {
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(session_token.c_str()));
  }
  return g_variant_builder_end(&options);
}

bool offers_the_interface(const portal::ThreadBus& bus) {
  GVariant* reply = nullptr;
  if (!bus.call("org.freedesktop.DBus.Properties", "Get",
                g_variant_new("(ss)", kInterface, "version"), G_VARIANT_TYPE("(v)"), &reply)) {
    return false;
  }
  GVariant* version = nullptr;
  g_variant_get(reply, "(v)", &version);
  bool offered =
      g_variant_is_of_type(version, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(version) >= 1;
  g_variant_unref(version);
  g_variant_unref(reply);
  return offered;
}

}  // namespace

struct DesktopShortcuts::Impl {
  std::unique_ptr<portal::ThreadBus> bus;
  std::string session;

  std::mutex pending_mutex;
  std::optional<std::vector<ShortcutRequest>> pending;

  mutable std::mutex held_mutex;
  std::array<int, 256> holders{};  // how many active shortcuts hold each code

  // The run thread's own.
  const ChangeSink* sink = nullptr;
  const BoundSink* bound = nullptr;
  std::vector<ShortcutRequest> registered;
  std::set<std::string> active;
  std::unique_ptr<portal::ResponseWatch> bind_answer;
  bool awaiting_bind = false;
  bool ended = false;

  const ShortcutRequest* registered_shortcut(std::string_view id) const {
    auto found = std::find_if(registered.begin(), registered.end(),
                              [&](const auto& s) { return s.id == id; });
    return found == registered.end() ? nullptr : &*found;
  }

  // Presses on the way down go out in order, releases in the reverse order.
  void hold(const std::vector<std::uint16_t>& codes, bool pressed) {
    std::vector<std::uint16_t> changed;
    {
      std::lock_guard lock(held_mutex);
      for (std::size_t i = 0; i < codes.size(); ++i) {
        std::uint16_t code = pressed ? codes[i] : codes[codes.size() - 1 - i];
        if (code >= holders.size()) continue;
        if (pressed ? holders[code]++ == 0 : --holders[code] == 0) changed.push_back(code);
      }
    }
    for (std::uint16_t code : changed) (*sink)(KeyChange{kDevice, code, pressed});
  }

  void activate(std::string_view id) {
    const ShortcutRequest* shortcut = registered_shortcut(id);
    if (shortcut == nullptr || !active.insert(std::string(id)).second) return;
    hold(shortcut->codes, true);
  }

  void deactivate(std::string_view id) {
    const ShortcutRequest* shortcut = registered_shortcut(id);
    if (shortcut == nullptr || active.erase(std::string(id)) == 0) return;
    hold(shortcut->codes, false);
  }

  void release_all() {
    for (const auto& id : std::vector<std::string>(active.begin(), active.end())) deactivate(id);
  }

  std::vector<BoundShortcut> bound_shortcuts(GVariant* shortcuts) const {
    std::vector<BoundShortcut> result;
    if (shortcuts == nullptr || !g_variant_is_of_type(shortcuts, G_VARIANT_TYPE("a(sa{sv})")))
      return result;
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* values = nullptr;
    while (g_variant_iter_loop(&iter, "(&s@a{sv})", &id, &values)) {
      const ShortcutRequest* shortcut = registered_shortcut(id);
      if (shortcut == nullptr) continue;
      const gchar* trigger = "";
      g_variant_lookup(values, "trigger_description", "&s", &trigger);
      result.push_back({shortcut->id, trigger, same_trigger(trigger, shortcut->trigger)});
    }
    return result;
  }

  // A shortcut that leaves the set, or changes its codes, lets go of what it held.
  void take_set(std::vector<ShortcutRequest> shortcuts) {
    for (const auto& id : std::vector<std::string>(active.begin(), active.end())) {
      const ShortcutRequest* old = registered_shortcut(id);
      bool kept = std::any_of(shortcuts.begin(), shortcuts.end(),
                              [&](const auto& s) { return s.id == id && s.codes == old->codes; });
      if (!kept) deactivate(id);
    }
    registered = std::move(shortcuts);
  }

  void send_bind(std::vector<ShortcutRequest> shortcuts) {
    take_set(std::move(shortcuts));
    const std::string token = bus->new_token("nubrel_bind");
    bind_answer = std::make_unique<portal::ResponseWatch>(
        bus->connection(), bus->request_path(token),
        [this](std::uint32_t response, GVariant* results) {
          GVariant* shortcuts =
              response == portal::kResponseSuccess
                  ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))
                  : nullptr;
          (*bound)(bound_shortcuts(shortcuts));
          if (shortcuts != nullptr) g_variant_unref(shortcuts);
          awaiting_bind = false;
        });
    awaiting_bind = true;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    for (const auto& shortcut : registered) {
      GVariantBuilder values;
      g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&values, "{sv}", "description",
                            g_variant_new_string(shortcut.description.c_str()));
      g_variant_builder_add(&values, "{sv}", "preferred_trigger",
                            g_variant_new_string(shortcut.trigger.c_str()));
      g_variant_builder_add(&list, "(sa{sv})", shortcut.id.c_str(), &values);
    }
    GVariant* parameters = g_variant_new("(o@a(sa{sv})s@a{sv})", session.c_str(),
                                         g_variant_builder_end(&list), "", token_options(token));
    if (!bus->call(kInterface, "BindShortcuts", parameters, G_VARIANT_TYPE("(o)"))) {
      awaiting_bind = false;
      (*bound)({});
    }
  }

  // One request at a time: a set asked for meanwhile goes when the last one is answered.
  void send_pending() {
    if (awaiting_bind) return;
    bind_answer.reset();
    std::optional<std::vector<ShortcutRequest>> next;
    {
      std::lock_guard lock(pending_mutex);
      next.swap(pending);
    }
    if (next) send_bind(std::move(*next));
  }

  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* member, GVariant* parameters, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string_view name(member);
    if (name == "Closed") {
      self->ended = true;
      return;
    }
    if (g_variant_n_children(parameters) < 2) return;
    GVariant* session = g_variant_get_child_value(parameters, 0);
    bool ours = g_variant_is_of_type(session, G_VARIANT_TYPE_OBJECT_PATH) &&
                self->session == g_variant_get_string(session, nullptr);
    g_variant_unref(session);
    if (!ours) return;
    if (name == "ShortcutsChanged") {
      GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
      (*self->bound)(self->bound_shortcuts(shortcuts));
      g_variant_unref(shortcuts);
    } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) {
      const gchar* id = nullptr;
      g_variant_get_child(parameters, 1, "&s", &id);
      if (name == "Activated") self->activate(id);
      if (name == "Deactivated") self->deactivate(id);
    }
  }

  guint subscribe(const char* interface, const char* member, const char* path) {
    return g_dbus_connection_signal_subscribe(bus->connection(), kPortalName, interface, member,
                                              path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal,
                                              this, nullptr);
  }

  bool create_session() {
    const std::string token = bus->new_token("nubrel_session");
    const std::string session_token = bus->new_token("nubrel");
    std::optional<std::uint32_t> answer;
    portal::ResponseWatch response(bus->connection(), bus->request_path(token),
                                   [&](std::uint32_t code, GVariant* results) {
                                     answer = code;
                                     const gchar* handle = nullptr;
                                     if (g_variant_lookup(results, "session_handle", "&s", &handle))
                                       session = handle;
                                   });
    bool gone = false;
    portal::PortalGoneWatch watch(bus->connection(), [&] { gone = true; });
    if (!bus->call(kInterface, "CreateSession",
                   g_variant_new("(@a{sv})", token_options(token, session_token)),
                   G_VARIANT_TYPE("(o)"))) {
      return false;
    }
    iterate_until(bus->context(), [&] { return answer.has_value() || gone; });
    if (session.empty()) session = bus->session_path(session_token);
    return answer == portal::kResponseSuccess;
  }
};

DesktopShortcuts::DesktopShortcuts(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopShortcuts::~DesktopShortcuts() = default;

Result<std::unique_ptr<DesktopShortcuts>> DesktopShortcuts::open() {
  auto impl = std::make_unique<Impl>();
  impl->bus = portal::ThreadBus::open();
  if (!impl->bus || !offers_the_interface(*impl->bus) || !impl->create_session()) {
    return error(errc::global_shortcuts_unavailable);
  }
  return std::unique_ptr<DesktopShortcuts>(new DesktopShortcuts(std::move(impl)));
}

void DesktopShortcuts::run(std::stop_token stop, const ChangeSink& sink, const BoundSink& bound) {
  Impl& portal = *impl_;
  portal.sink = &sink;
  portal.bound = &bound;
  const guint subscriptions[] = {
      portal.subscribe(kInterface, "Activated", kPortalPath),
      portal.subscribe(kInterface, "Deactivated", kPortalPath),
      portal.subscribe(kInterface, "ShortcutsChanged", kPortalPath),
      portal.subscribe("org.freedesktop.portal.Session", "Closed", portal.session.c_str()),
  };
  portal::PortalGoneWatch gone(portal.bus->connection(), [&portal] { portal.ended = true; });
  GMainContext* context = portal.bus->context();
  std::stop_callback wake(stop, [context] { g_main_context_wakeup(context); });
  while (!stop.stop_requested() && !portal.ended) {
    portal.send_pending();
    g_main_context_iteration(context, TRUE);
  }
  portal.release_all();
  if (portal.ended) bound({});
  portal.bind_answer.reset();
  for (guint subscription : subscriptions)
    g_dbus_connection_signal_unsubscribe(portal.bus->connection(), subscription);
}

void DesktopShortcuts::bind(std::vector<ShortcutRequest> shortcuts) {
  {
    std::lock_guard lock(impl_->pending_mutex);
    impl_->pending = std::move(shortcuts);
  }
  g_main_context_wakeup(impl_->bus->context());
}

std::bitset<256> DesktopShortcuts::keys_down() const {
  std::lock_guard lock(impl_->held_mutex);
  std::bitset<256> down;
  for (std::size_t code = 0; code < impl_->holders.size(); ++code)
    down[code] = impl_->holders[code] > 0;
  return down;
}

}  // namespace nubrel::platform::input
