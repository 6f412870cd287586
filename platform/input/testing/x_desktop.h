// A desktop of a test's own: an Xvfb server that other tests' clicks and key presses do not
// reach, the tools that drive it, and another client that holds the focus.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nubrel::platform::input::testing {

// Started with -noreset, so a layout set with setxkbmap stays while no client is connected.
// DISPLAY names it for the test process and the tools it runs, until the server ends.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::optional<std::string> previous_display_;
};

// Runs a program (xdotool, xinput, setxkbmap) without a shell and gives its exit status; -1 when
// it did not start or ran past 20 s.
int run_tool(const std::vector<std::string>& argv);

// Another client's window, mapped, focused, and with the keyboard and pointer grabbed.
class FocusedWindow {
 public:
  FocusedWindow();
  ~FocusedWindow();
  FocusedWindow(const FocusedWindow&) = delete;
  FocusedWindow& operator=(const FocusedWindow&) = delete;

  bool grabbed() const { return grabbed_; }

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  bool grabbed_ = false;
};

// Sends key presses and releases through XTEST, as xdotool does, without a process per key.
class XTestKeyboard {
 public:
  XTestKeyboard();
  ~XTestKeyboard();
  XTestKeyboard(const XTestKeyboard&) = delete;
  XTestKeyboard& operator=(const XTestKeyboard&) = delete;

  bool ready() const;
  // A Linux key number (KEY_*); returns once the server has it.
  void send(unsigned linux_key, bool pressed);
  // Locks the layout group (0 the first layout of a "us,fr" map); returns once the server has it.
  void lock_group(unsigned group);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// A master of its own (xinput create-master): its XTEST keyboard sends this connection's keys,
// under the name "<name> XTEST keyboard", whatever devices of that name exist already.
class XTestMaster {
 public:
  explicit XTestMaster(const std::string& name);
  // Removes the master and its devices, if still there.
  ~XTestMaster();
  XTestMaster(const XTestMaster&) = delete;
  XTestMaster& operator=(const XTestMaster&) = delete;

  bool ready() const;
  void send(unsigned linux_key, bool pressed);
  // Returns once the server has removed it.
  void remove();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace nubrel::platform::input::testing
