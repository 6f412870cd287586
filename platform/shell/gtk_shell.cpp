// The shell on GTK 3 and WebKitGTK 4.1: the only translation unit that includes their headers.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>

#include "base/contained.h"
#include "base/json.h"
#include "platform/shell/bridge_script.h"
#include "base/page_names.h"
#include "base/thread_check.h"
#include "platform/shell/event_name.h"
#include "platform/shell/shell.h"

namespace nubrel::platform::shell {

namespace {

struct PageWindow {
  Shell::Impl* shell;
  WindowOptions options;
  GtkWindow* window;
  WebKitWebView* view;
  bool keep_above;
  int x = 0, y = 0, width = 0, height = 0;
  // GTK gives a window it may not resize at least 200x200 while the page asks for no size, so
  // such a window stays resizable to GTK and its hints pin it to the size it was given.
  bool resizable = true;
  int logical_width = 0, logical_height = 0;  // the size it has or was last asked for
};

// The window's own minimum while the member may resize it, else exactly its size.
void apply_size_hints(PageWindow& page) {
  GdkGeometry geometry{};
  int hints = 0;
  if (!page.resizable) {
    geometry.min_width = geometry.max_width = page.logical_width;
    geometry.min_height = geometry.max_height = page.logical_height;
    hints = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else if (page.options.min_width || page.options.min_height) {
    geometry.min_width = page.options.min_width.value_or(0);
    geometry.min_height = page.options.min_height.value_or(0);
    hints = GDK_HINT_MIN_SIZE;
  }
  gtk_window_set_geometry_hints(page.window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// Hands (name, payload text) to the page's receiver as values, never as script text.
void deliver_event(WebKitWebView* view, const std::string& name, const std::string& payload) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "name", "s", name.c_str());
  g_variant_dict_insert(&dict, "payload", "s", payload.c_str());
  static const std::string body = "if (typeof window." + std::string(kEventReceiver) +
                                  " === 'function') window." + std::string(kEventReceiver) +
                                  "(name, payload);";
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, g_variant_dict_end(&dict),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string property_text(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  g_object_unref(value);
  return text;
}

bool property_flag(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  bool flag = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  g_object_unref(value);
  return flag;
}

}  // namespace

struct Shell::Impl {
  Shell* owner;
  ShellConfig config;
  ShellCallbacks callbacks;
  std::string origin;  // "scheme://host"
  GtkApplication* app = nullptr;
  WebKitWebContext* context = nullptr;
  std::vector<std::unique_ptr<PageWindow>> windows;
  bool started = false;
  int exit_code = 0;
  // The thread that runs the event loop; every window lookup must be on it.
  ThreadCheck main_thread;

  // The labels of the open windows, for threads other than the main one.
  mutable std::mutex labels_mutex;
  std::set<std::string, std::less<>> open_labels;

  void set_open(const std::string& label, bool open) {
    std::lock_guard lock(labels_mutex);
    if (open) {
      open_labels.insert(label);
    } else {
      open_labels.erase(label);
    }
  }

  std::mutex queue_mutex;
  std::deque<std::function<void()>> queue;
  bool drain_scheduled = false;

  // A view of an open window: views made related to it share its web process.
  WebKitWebView* open_view() const {
    for (const auto& window : windows) {
      if (window->view != nullptr) return window->view;
    }
    return nullptr;
  }

  PageWindow* find(std::string_view label) const {
    main_thread.assert_owner();
    for (const auto& window : windows) {
      if (window->window != nullptr && window->options.label == label) return window.get();
    }
    return nullptr;
  }

  bool is_app_uri(std::string_view uri) const {
    return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/' ||
                                       uri[origin.size()] == '?' || uri[origin.size()] == '#');
  }

  void post(std::function<void()> task) {
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(task));
    if (!drain_scheduled) {
      drain_scheduled = true;
      g_idle_add(drain, this);
    }
  }

  static gboolean drain(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(self->queue_mutex);
        if (self->queue.empty()) {
          self->drain_scheduled = false;
          return G_SOURCE_REMOVE;
        }
        task = std::move(self->queue.front());
        self->queue.pop_front();
      }
      run_contained("main-thread task", task);
    }
  }

  void handle_call(PageWindow& window, CommandCall call);
  void run_builtin(PageWindow& window, const CommandCall& call);
  void set_default_icon();
  void create_windows();
  void create_window(const WindowOptions& options);
};

namespace {

// Answers on the main thread, where WebKit objects live.
class PageReply final : public Reply {
 public:
  PageReply(Shell::Impl* shell, WebKitScriptMessageReply* reply, JSCContext* context)
      : shell_(shell),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~PageReply() override {
    if (!delivered_) deliver(false, std::string(errc::command_dropped));
  }

 protected:
  void deliver(bool ok, std::string text) override {
    delivered_ = true;
    shell_->post([reply = reply_, context = context_, ok, text = std::move(text)] {
      if (ok) {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, text.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

 private:
  Shell::Impl* shell_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> delivered_{false};
};

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell::Impl*>(data);
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<SchemeResponse> response;
  if (shell->is_app_uri(uri)) response = shell->config.serve(uri.substr(shell->origin.size()));
  if (!response) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
    return;
  }
  GBytes* bytes = g_bytes_new(response->body.data(), response->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response->body.size()));
  webkit_uri_scheme_response_set_content_type(answer, response->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
  if (response->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                response->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_response_set_status(answer, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* body, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* window = static_cast<PageWindow*>(data);
  auto page_reply = std::make_shared<PageReply>(window->shell, reply, jsc_value_get_context(body));
  if (!jsc_value_is_object(body)) {
    page_reply->reject(std::string(errc::invalid_message));
    return TRUE;
  }
  CommandCall call;
  call.name = property_text(body, "name");
  if (!property_flag(body, "bytes")) call.args_json = property_text(body, "args");
  call.window_label = window->options.label;
  call.reply = std::move(page_reply);
  run_contained("command " + call.name, [&] { window->shell->handle_call(*window, std::move(call)); });
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* window = static_cast<PageWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri =
      text_or_empty(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  bool modified =
      (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0 &&
      webkit_navigation_action_is_user_gesture(action);
  bool external = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || modified;
  if (!external && window->shell->is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (external) (void)window->shell->owner->open_url(uri);
  return TRUE;
}

GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean hide_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
  return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<PageWindow*>(data);
  auto& callbacks = window->shell->callbacks;
  if (callbacks.window_event) {
    run_contained("window close", [&] { callbacks.window_event(window->options.label, WindowEvent::close_requested); });
    return TRUE;
  }
  if (window->options.label == kMainWindow) window->shell->owner->exit(0);
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<PageWindow*>(data);
  window->window = nullptr;
  window->view = nullptr;
  window->shell->set_open(window->options.label, false);
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* window = static_cast<PageWindow*>(data);
  int scale = gtk_widget_get_scale_factor(widget);
  int x = event->x * scale, y = event->y * scale;
  int width = event->width * scale, height = event->height * scale;
  bool moved = x != window->x || y != window->y;
  bool resized = width != window->width || height != window->height;
  window->x = x, window->y = y, window->width = width, window->height = height;
  if (window->resizable) window->logical_width = event->width, window->logical_height = event->height;
  auto& callbacks = window->shell->callbacks;
  if (moved) {
    deliver_event(window->view, std::string(page_event::window_moved), nlohmann::json{{"x", x}, {"y", y}}.dump());
    if (callbacks.window_event) {
      run_contained("window move", [&] { callbacks.window_event(window->options.label, WindowEvent::moved); });
    }
  }
  if (resized) {
    deliver_event(window->view, std::string(page_event::window_resized),
                  nlohmann::json{{"width", width}, {"height", height}}.dump());
    if (callbacks.window_event) {
      run_contained("window resize", [&] { callbacks.window_event(window->options.label, WindowEvent::resized); });
    }
  }
  return FALSE;
}

std::optional<GdkWindowEdge> edge_named(std::string_view name) {
  if (name == "NorthWest") return GDK_WINDOW_EDGE_NORTH_WEST;
  if (name == "NorthEast") return GDK_WINDOW_EDGE_NORTH_EAST;
  if (name == "SouthWest") return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (name == "SouthEast") return GDK_WINDOW_EDGE_SOUTH_EAST;
  return std::nullopt;
}

void pointer_position(GtkWindow* window, int* x, int* y) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, x, y);
}

// A drag begun once the button is up holds the pointer until the next click, which then never
// reaches the page: the second press of a double click among them.
bool primary_button_down(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  GdkModifierType state{};
  gdk_window_get_device_position(surface, gdk_seat_get_pointer(seat), nullptr, nullptr, &state);
  return (state & GDK_BUTTON1_MASK) != 0;
}

void add_script(WebKitUserContentManager* content, std::string_view source,
                WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(
      std::string(source).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

nlohmann::json window_state_json(const WindowState& state) {
  return {{"title", state.title},
          {"visible", state.visible},
          {"skip_taskbar", state.skip_taskbar},
          {"keep_above", state.keep_above},
          {"decorated", state.decorated},
          {"maximized", state.maximized},
          {"minimized", state.minimized},
          {"resizable", state.resizable},
          {"x", state.x},
          {"y", state.y},
          {"width", state.width},
          {"height", state.height}};
}

}  // namespace

void Shell::Impl::handle_call(PageWindow& window, CommandCall call) {
  std::string uri = window.view ? text_or_empty(webkit_web_view_get_uri(window.view)) : "";
  bool local = is_app_uri(uri);
  if (!config.admit(call.name, window.options.label, local)) {
    call.reply->reject("Command " + call.name + " not allowed by ACL");
    return;
  }
  if (call.name.starts_with("plugin:")) {
    run_builtin(window, call);
    return;
  }
  if (!callbacks.invoke || !callbacks.invoke(call)) {
    call.reply->reject("Command " + call.name + " not found");
  }
}

void Shell::Impl::run_builtin(PageWindow& window, const CommandCall& call) {
  GtkWindow* gtk_window = window.window;
  std::string_view name = call.name;
  auto args = parse_json_text(call.args_json.value_or("{}")).value_or(nlohmann::json());
  auto& reply = *call.reply;
  if (config.on_builtin_command) config.on_builtin_command(window.options.label, name);
  if (name == "plugin:event|listen" || name == "plugin:event|unlisten") {
    reply.resolve("null");
  } else if (name == "plugin:window|minimize") {
    gtk_window_iconify(gtk_window);
    reply.resolve("null");
  } else if (name == "plugin:window|toggle_maximize" ||
             name == "plugin:window|internal_toggle_maximize") {
    if (gtk_window_is_maximized(gtk_window)) {
      gtk_window_unmaximize(gtk_window);
    } else {
      gtk_window_maximize(gtk_window);
    }
    reply.resolve("null");
  } else if (name == "plugin:window|is_maximized") {
    reply.resolve(gtk_window_is_maximized(gtk_window) ? "true" : "false");
  } else if (name == "plugin:window|close") {
    reply.resolve("null");
    gtk_window_close(gtk_window);
  } else if (name == "plugin:window|start_dragging") {
    if (primary_button_down(gtk_window)) {
      int x = 0, y = 0;
      pointer_position(gtk_window, &x, &y);
      gtk_window_begin_move_drag(gtk_window, 1, x, y, GDK_CURRENT_TIME);
    }
    reply.resolve("null");
  } else if (name == "plugin:window|start_resize_dragging") {
    auto edge = args.is_object() && args["value"].is_string()
                    ? edge_named(args["value"].get<std::string>())
                    : std::nullopt;
    if (!edge) {
      reply.reject(std::string(errc::invalid_resize_direction));
      return;
    }
    int x = 0, y = 0;
    pointer_position(gtk_window, &x, &y);
    gtk_window_begin_resize_drag(gtk_window, *edge, 1, x, y, GDK_CURRENT_TIME);
    reply.resolve("null");
  } else if (name == "plugin:window|scale_factor") {
    reply.resolve(std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window))));
  } else if (name == "plugin:test|window_state" && config.window_state_command) {
    std::string label = args.is_object() && args["label"].is_string()
                            ? args["label"].get<std::string>()
                            : window.options.label;
    auto state = owner->window_state(label);
    if (state.ok()) {
      reply.resolve(window_state_json(*state).dump());
    } else {
      reply.reject(state.error().text());
    }
  } else {
    reply.reject("Command " + call.name + " not found");
  }
}

void Shell::Impl::create_window(const WindowOptions& options) {
  auto page = std::make_unique<PageWindow>();
  page->shell = this;
  page->options = options;
  page->keep_above = options.always_on_top;
  page->resizable = options.resizable;
  page->logical_width = options.width, page->logical_height = options.height;

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  page->window = window;
  apply_size_hints(*page);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_keep_above(window, options.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, options.skip_taskbar);
  gtk_window_set_focus_on_map(window, options.focus);
  if (options.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window)))) {
      gtk_widget_set_visual(GTK_WIDGET(window), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string signal = "script-message-with-reply-received::" + std::string(kMessageHandler);
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), page.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kMessageHandler).c_str(), nullptr);
  add_script(content, bridge_script(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  for (const auto& script : config.document_end_scripts) {
    add_script(content, script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, config.devtools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, config.console_to_stdout);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // A small page draws fine on the processor; compositing through GL would load a GL driver
  // (with software GL, LLVM) into the web process and double its idle memory.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  WebKitWebView* related = open_view();
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                         content, "settings", settings, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                         content, "settings", settings, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  if (options.transparent) {
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), page.get());
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), page.get());
  if (!config.devtools)
    g_signal_connect(view, "context-menu", G_CALLBACK(hide_context_menu), nullptr);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), page.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), page.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), page.get());

  page->view = view;
  webkit_web_view_load_uri(view, (origin + "/" + options.url).c_str());
  if (options.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (options.focus) gtk_window_present(window);
  } else {
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_realize(GTK_WIDGET(window));
  }
  set_open(page->options.label, true);
  windows.push_back(std::move(page));
}

namespace {

// The processes hand back caches and collect garbage once past a third of these footprints, and
// harder past half; none is ever killed for its size.
constexpr unsigned kWebProcessMemoryLimitMb = 240;
constexpr unsigned kNetworkProcessMemoryLimitMb = 60;

WebKitMemoryPressureSettings* memory_pressure(unsigned limit_mb) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limit_mb);
  return settings;
}

}  // namespace

// Every window made from now on shows it, and the desktop's taskbar and switcher with them.
void Shell::Impl::set_default_icon() {
  const auto& icon = config.icon_rgba;
  if (icon.size() != static_cast<std::size_t>(config.icon_width) * config.icon_height * 4 || icon.empty()) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, config.icon_width,
                                               config.icon_height, config.icon_width * 4, nullptr, nullptr);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
}

void Shell::Impl::create_windows() {
  WebKitMemoryPressureSettings* network = memory_pressure(kNetworkProcessMemoryLimitMb);
  webkit_website_data_manager_set_memory_pressure_settings(network);
  webkit_memory_pressure_settings_free(network);
  WebKitMemoryPressureSettings* web = memory_pressure(kWebProcessMemoryLimitMb);
  context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", web, nullptr));
  webkit_memory_pressure_settings_free(web);
  webkit_web_context_register_uri_scheme(context, config.scheme.c_str(), serve_request, this,
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), config.scheme.c_str());
  for (const auto& options : config.windows) create_window(options);
}

namespace {

int on_command_line(GApplication* application, GApplicationCommandLine*, gpointer data) {
  auto* shell = static_cast<Shell::Impl*>(data);
  if (shell->started) return 0;
  shell->started = true;
  g_application_hold(application);
  shell->set_default_icon();
  shell->create_windows();
  if (shell->callbacks.setup) {
    Status status = error(errc::internal_error);
    run_contained("set-up", [&] { status = shell->callbacks.setup(*shell->owner); });
    if (!status.ok()) {
      std::fprintf(stderr, "Failed to setup app: %s\n", status.error().text().c_str());
      shell->owner->exit(1);
    }
  }
  return 0;
}

}  // namespace

Shell::Shell(ShellConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->origin = config.scheme + "://" + config.host;
  impl_->config = std::move(config);
}

Shell::~Shell() {
  if (impl_->context != nullptr) g_object_unref(impl_->context);
  if (impl_->app != nullptr) g_object_unref(impl_->app);
}

Result<int> Shell::run(int argc, char** argv, ShellCallbacks callbacks) {
  impl_->callbacks = std::move(callbacks);
  impl_->main_thread = ThreadCheck();
  // The overlay's stacking and window positions need X11; XWayland provides it under Wayland.
  if (g_getenv("GDK_BACKEND") == nullptr) gdk_set_allowed_backends("x11");
  // The single instance is the program's own (single_instance.h), not the session bus's.
  auto flags = GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE);
  impl_->app = gtk_application_new(impl_->config.app_id.c_str(), flags);
  g_signal_connect(impl_->app, "command-line", G_CALLBACK(on_command_line), impl_.get());
  GError* failure = nullptr;
  if (!g_application_register(G_APPLICATION(impl_->app), nullptr, &failure)) {
    std::string text = failure->message;
    g_error_free(failure);
    return error(text);
  }
  int status = g_application_run(G_APPLICATION(impl_->app), argc, argv);
  return impl_->started ? impl_->exit_code : status;
}

void Shell::post(std::function<void()> task) { impl_->post(std::move(task)); }

Status Shell::create_window(const WindowOptions& options) {
  if (impl_->find(options.label) != nullptr) return error(errc::window_exists);
  impl_->create_window(options);
  return {};
}

Status Shell::emit(std::string_view event, std::string_view payload_json) {
  if (!valid_event_name(event)) return error(errc::invalid_event_name);
  if (!g_utf8_validate(payload_json.data(), static_cast<gssize>(payload_json.size()), nullptr)) {
    return error(errc::invalid_event_payload);
  }
  impl_->post([impl = impl_.get(), name = std::string(event), payload = std::string(payload_json)] {
    for (const auto& window : impl->windows) {
      if (window->view != nullptr) deliver_event(window->view, name, payload);
    }
  });
  return {};
}

namespace {

template <class Operation>
Status with_window(Shell::Impl& impl, std::string_view label, Operation operation) {
  PageWindow* window = impl.find(label);
  if (window == nullptr) return error(errc::window_not_found);
  operation(*window);
  return {};
}

}  // namespace

Status Shell::show(std::string_view label) {
  return with_window(*impl_, label,
                     [](PageWindow& w) { gtk_widget_show_all(GTK_WIDGET(w.window)); });
}

Status Shell::hide(std::string_view label) {
  return with_window(*impl_, label, [](PageWindow& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

Status Shell::focus(std::string_view label) {
  return with_window(*impl_, label, [](PageWindow& w) { gtk_window_present(w.window); });
}

Status Shell::unminimize(std::string_view label) {
  return with_window(*impl_, label, [](PageWindow& w) { gtk_window_deiconify(w.window); });
}

Status Shell::maximize(std::string_view label) {
  return with_window(*impl_, label, [](PageWindow& w) { gtk_window_maximize(w.window); });
}

Status Shell::set_position(std::string_view label, int x, int y) {
  return with_window(*impl_, label, [&](PageWindow& w) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
    gtk_window_move(w.window, x / scale, y / scale);
  });
}

namespace {

// GTK sizes windows in logical pixels.
void resize_logical(PageWindow& page, int width, int height) {
  page.logical_width = std::max(1, width), page.logical_height = std::max(1, height);
  apply_size_hints(page);
  // A window not shown yet takes its default size when it is.
  gtk_window_set_default_size(page.window, page.logical_width, page.logical_height);
  gtk_window_resize(page.window, page.logical_width, page.logical_height);
}

}  // namespace

Status Shell::set_size(std::string_view label, int width, int height) {
  return with_window(*impl_, label, [&](PageWindow& w) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
    resize_logical(w, width / scale, height / scale);
  });
}

Status Shell::set_logical_size(std::string_view label, double width, double height) {
  return with_window(*impl_, label, [&](PageWindow& w) {
    resize_logical(w, static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
  });
}

Status Shell::set_always_on_top(std::string_view label, bool on_top) {
  return with_window(*impl_, label, [&](PageWindow& w) {
    w.keep_above = on_top;
    gtk_window_set_keep_above(w.window, on_top);
  });
}

Status Shell::set_ignore_cursor_events(std::string_view label, bool ignore) {
  PageWindow* window = impl_->find(label);
  if (window == nullptr) return error(errc::window_not_found);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window->window));
  if (gdk_window == nullptr) return error(errc::window_not_realized);
  if (ignore) {
    cairo_region_t* nothing = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk_window, nothing, 0, 0);
    cairo_region_destroy(nothing);
  } else {
    gdk_window_input_shape_combine_region(gdk_window, nullptr, 0, 0);
  }
  return {};
}

Status Shell::set_resizable(std::string_view label, bool resizable) {
  return with_window(*impl_, label, [&](PageWindow& w) {
    w.resizable = resizable;
    apply_size_hints(w);
  });
}

Status Shell::center(std::string_view label) {
  PageWindow* window = impl_->find(label);
  if (window == nullptr) return error(errc::window_not_found);
  GtkWindow* gtk_window = window->window;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk_window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window));
  GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                              : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return error(errc::monitor_unavailable);
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(gtk_window, &width, &height);
  gtk_window_move(gtk_window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

Result<std::vector<MonitorGeometry>> Shell::monitors() const {
  impl_->main_thread.assert_owner();
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return error(errc::monitor_unavailable);
  std::vector<MonitorGeometry> found;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    found.push_back({area.x * scale, area.y * scale, area.width * scale, area.height * scale});
  }
  return found;
}

bool Shell::has_window(std::string_view label) const {
  std::lock_guard lock(impl_->labels_mutex);
  return impl_->open_labels.contains(label);
}

Result<WindowState> Shell::window_state(std::string_view label) const {
  PageWindow* window = impl_->find(label);
  if (window == nullptr) return error(errc::window_not_found);
  GtkWindow* gtk_window = window->window;
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window));
  WindowState state;
  state.title = gtk_window_get_title(gtk_window);
  state.visible = gtk_widget_get_visible(GTK_WIDGET(gtk_window));
  state.skip_taskbar = gtk_window_get_skip_taskbar_hint(gtk_window);
  state.keep_above = window->keep_above;
  state.decorated = gtk_window_get_decorated(gtk_window);
  state.maximized = gtk_window_is_maximized(gtk_window);
  state.resizable = window->resizable;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window));
  state.minimized =
      gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  gtk_window_get_position(gtk_window, &state.x, &state.y);
  gtk_window_get_size(gtk_window, &state.width, &state.height);
  state.x *= scale, state.y *= scale, state.width *= scale, state.height *= scale;
  return state;
}

Status Shell::open_url(std::string_view url) {
  if (!impl_->config.opener_allows || !impl_->config.opener_allows(url)) {
    return error(errc::url_not_allowed);
  }
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &failure)) {
    g_clear_error(&failure);
    return error(errc::browser_unavailable);
  }
  return {};
}

void Shell::end_web_processes() {
  impl_->main_thread.assert_owner();
  for (const auto& window : impl_->windows) {
    if (window->view != nullptr) webkit_web_view_terminate_web_process(window->view);
  }
}

void Shell::exit(int code) {
  impl_->exit_code = code;
  if (impl_->app != nullptr) g_application_quit(G_APPLICATION(impl_->app));
}

}  // namespace nubrel::platform::shell
