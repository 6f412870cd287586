#include "platform/dialogs/file_chooser.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace nubrel::platform::dialogs {
namespace {

using namespace std::chrono_literals;

const FileFilter kAudio{"Audio", {"mp3", "m4a", "flac"}};

constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// The portal's side of the bus: answers OpenFile with a request object, then that object's
// Response signal, as a user who chose (response 0) or cancelled (response 1) would.
class ScriptedPortal {
 public:
  ScriptedPortal(guint32 response, std::string uri) : response_(response), uri_(std::move(uri)) {
    thread_ = std::thread([this] { serve(); });
    EXPECT_EQ(owned_.get_future().wait_for(10s), std::future_status::ready) << "the portal's name was not taken";
  }
  ~ScriptedPortal() {
    g_main_loop_quit(loop_);
    thread_.join();
  }

  // The options of the last call, as GVariant text.
  std::string options() {
    std::lock_guard lock(mutex_);
    return options_;
  }

 private:
  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<ScriptedPortal*>(data);
    GVariant* options = g_variant_get_child_value(parameters, 2);
    {
      std::lock_guard lock(self->mutex_);
      gchar* text = g_variant_print(options, FALSE);
      self->options_ = text;
      g_free(text);
    }
    const gchar* token = "";
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string sender_part = sender + 1;
    for (char& c : sender_part) c = c == '.' ? '_' : c;
    std::string path = "/org/freedesktop/portal/desktop/request/" + sender_part + "/" + token;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    if (self->response_ == 0) {
      const gchar* uris[] = {self->uri_.c_str(), nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
    }
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", self->response_, g_variant_builder_end(&results)),
                                  nullptr);
    g_variant_unref(options);
  }

  static void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
    auto* self = static_cast<ScriptedPortal*>(data);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    self->bus_ = bus;
    self->registration_ = g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                                            self->info_->interfaces[0], &vtable, self, nullptr, nullptr);
  }

  static void on_name(GDBusConnection*, const gchar*, gpointer data) {
    static_cast<ScriptedPortal*>(data)->owned_.set_value();
  }

  void serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    info_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 on_bus, on_name, nullptr, this, nullptr);
    g_main_loop_run(loop_);
    if (bus_ != nullptr) g_dbus_connection_unregister_object(bus_, registration_);
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(info_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  guint32 response_;
  std::string uri_;
  std::promise<void> owned_;
  GMainLoop* loop_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  std::mutex mutex_;
  std::string options_;
  std::thread thread_;
};

// A bus of the suite's own with nothing to activate: on the session bus a real portal may own the
// name already, or be started by our call, and then waits for a person to choose.
class PortalFileChooser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
  }
  // Only stopped: taking it down would wait for the process's shared connection to end.
  static void TearDownTestSuite() { g_test_dbus_stop(bus_); }
  void SetUp() override {
    if (g_test_dbus_get_bus_address(bus_) == nullptr) GTEST_SKIP() << "no dbus-daemon to start";
  }

  static inline GTestDBus* bus_ = nullptr;
};

TEST_F(PortalFileChooser, AnswersTheChosenPathWithUndecodableBytesReplaced) {
  ScriptedPortal portal(0, "file:///tmp/Music/caf%E9%20song.mp3");
  auto choice = choose_with_portal(kAudio);
  EXPECT_EQ(choice.outcome, Choice::Outcome::chosen);
  EXPECT_EQ(choice.path, "/tmp/Music/caf\xEF\xBF\xBD song.mp3");
  // One audio filter of the given extensions and nothing that matches every file; one file.
  auto options = portal.options();
  EXPECT_NE(options.find("'filters': <[('Audio', [(uint32 0, '*.[mM][pP]3'), (0, '*.[mM]4[aA]'), "
                         "(0, '*.[fF][lL][aA][cC]')])]>"),
            std::string::npos)
      << options;
  EXPECT_NE(options.find("'multiple': <false>"), std::string::npos) << options;
  EXPECT_NE(options.find("'directory': <false>"), std::string::npos) << options;
}

TEST_F(PortalFileChooser, ACancelAnswersNothingAndAsksNoOtherChooser) {
  ScriptedPortal portal(1, "");
  EXPECT_EQ(choose_with_portal(kAudio).outcome, Choice::Outcome::cancelled);
  bool asked_main_thread = false;
  auto chooser = make_desktop_file_chooser([&](std::function<void()>) { asked_main_thread = true; });
  EXPECT_EQ(chooser->choose_file(kAudio), std::nullopt);
  EXPECT_FALSE(asked_main_thread);
}

}  // namespace
}  // namespace nubrel::platform::dialogs
