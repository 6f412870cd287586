// The desktop portal's side of the session bus, as its adapters meet it: a connection of one
// thread's own whose signals that thread's main context delivers, and request objects. A portal
// method that answers later hands back a request object and sends its answer as that object's
// Response signal; the handle token we pass makes the object's path known before the call, so
// the signal is subscribed to first and cannot be missed.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace nubrel::platform::portal {

inline constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
inline constexpr std::uint32_t kResponseSuccess = 0;
// A portal method answers at once; what waits for a person is its request's Response.
inline constexpr int kCallTimeoutMs = 25'000;

// Pushes a main context of its own as the thread's default; pops and frees it when it goes. Made
// and let go on the same thread.
class ThreadBus {
 public:
  // Nothing when the session bus cannot be reached.
  static std::unique_ptr<ThreadBus> open();
  ~ThreadBus();
  ThreadBus(const ThreadBus&) = delete;
  ThreadBus& operator=(const ThreadBus&) = delete;

  GDBusConnection* connection() const { return connection_; }
  GMainContext* context() const { return context_; }

  // Calls a method of the portal; false when the call fails. `reply`, when given, receives the
  // answer, the caller's to unref.
  bool call(const char* interface, const char* method, GVariant* parameters,
            const GVariantType* reply_type, GVariant** reply = nullptr) const;

  // A handle token unique on this connection: `prefix` and a number.
  std::string new_token(std::string_view prefix);
  // The paths the portal gives the request and the session made with `token`.
  std::string request_path(std::string_view token) const;
  std::string session_path(std::string_view token) const;

 private:
  ThreadBus(GMainContext* context, GDBusConnection* connection);
  GMainContext* context_;
  GDBusConnection* connection_;
  unsigned tokens_ = 0;
};

// The Response of one request, delivered once through the thread's context; unsubscribes when it
// goes.
class ResponseWatch {
 public:
  // `results` is only valid during the call.
  using Answer = std::function<void(std::uint32_t response, GVariant* results)>;
  ResponseWatch(GDBusConnection* connection, const std::string& request_path, Answer answer);
  ~ResponseWatch();
  ResponseWatch(const ResponseWatch&) = delete;
  ResponseWatch& operator=(const ResponseWatch&) = delete;

 private:
  static void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data);
  GDBusConnection* connection_;
  guint subscription_;
  Answer answer_;
  bool answered_ = false;
};

// Told once when the portal's name loses its owner; unsubscribes when it goes.
class PortalGoneWatch {
 public:
  PortalGoneWatch(GDBusConnection* connection, std::function<void()> gone);
  ~PortalGoneWatch();
  PortalGoneWatch(const PortalGoneWatch&) = delete;
  PortalGoneWatch& operator=(const PortalGoneWatch&) = delete;

 private:
  static void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GVariant* parameters, gpointer data);
  GDBusConnection* connection_;
  guint subscription_;
  std::function<void()> gone_;
};

}  // namespace nubrel::platform::portal
