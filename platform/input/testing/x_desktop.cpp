#include "platform/input/testing/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

extern char** environ;

namespace nubrel::platform::input::testing {

namespace {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The exit status, or -1 when the process is still running at the limit (it is then killed).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  int status = 0;
  bool ended = wait_until(limit, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The line Xvfb writes on -displayfd once it listens.
std::string read_display_number(int fd) {
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 200) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

}  // namespace

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

XvfbServer::XvfbServer() {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_ = spawn({"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0",
                "640x480x24"},
               &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (pid_ > 0) {
    std::string number = read_display_number(pipe_ends[0]);
    if (number.empty()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    } else {
      display_ = ":" + number;
      if (const char* previous = std::getenv("DISPLAY")) previous_display_ = previous;
      setenv("DISPLAY", display_.c_str(), 1);
    }
  }
  close(pipe_ends[0]);
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  if (previous_display_) {
    setenv("DISPLAY", previous_display_->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  kill(pid_, SIGTERM);
  if (wait_for_exit(pid_, 10s) < 0) kill(pid_, SIGKILL);
}

int run_tool(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid <= 0) return -1;
  return wait_for_exit(pid, 20s);
}

struct FocusedWindow::Connection {
  Display* display = nullptr;
  Window window = 0;
};

FocusedWindow::FocusedWindow() : connection_(std::make_unique<Connection>()) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  connection_->display = display;
  Window root = DefaultRootWindow(display);
  Window window = XCreateSimpleWindow(display, root, 0, 0, 200, 200, 0, 0, 0);
  connection_->window = window;
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  grabbed_ = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                 GrabSuccess &&
             XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask,
                          GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  XSync(display, False);
}

FocusedWindow::~FocusedWindow() {
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

struct XTestKeyboard::Connection {
  Display* display = nullptr;
};

XTestKeyboard::XTestKeyboard() : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(nullptr);
}

XTestKeyboard::~XTestKeyboard() {
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

bool XTestKeyboard::ready() const {
  int event = 0, error = 0, major = 0, minor = 0;
  return connection_->display != nullptr &&
         XTestQueryExtension(connection_->display, &event, &error, &major, &minor);
}

void XTestKeyboard::send(unsigned linux_key, bool pressed) {
  XTestFakeKeyEvent(connection_->display, linux_key + 8, pressed ? True : False, CurrentTime);
  XSync(connection_->display, False);
}

void XTestKeyboard::lock_group(unsigned group) {
  XkbLockGroup(connection_->display, XkbUseCoreKbd, group);
  XSync(connection_->display, False);
}

namespace {

std::set<int> master_pointers(Display* display) {
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(display, XIAllMasterDevices, &count);
  std::set<int> ids;
  for (int i = 0; i < count; ++i) {
    if (info[i].use == XIMasterPointer) ids.insert(info[i].deviceid);
  }
  if (info != nullptr) XIFreeDeviceInfo(info);
  return ids;
}

}  // namespace

struct XTestMaster::Connection {
  Display* display = nullptr;
  int pointer = 0;  // the master pointer, 0 once removed
};

XTestMaster::XTestMaster(const std::string& name) : connection_(std::make_unique<Connection>()) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  connection_->display = display;
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success) return;
  auto before = master_pointers(display);
  XIAddMasterInfo add{XIAddMaster, const_cast<char*>(name.c_str()), True, True};
  XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
  XSync(display, False);
  for (int id : master_pointers(display)) {
    if (!before.contains(id)) connection_->pointer = id;
  }
  if (connection_->pointer != 0) XISetClientPointer(display, None, connection_->pointer);
  XSync(display, False);
}

XTestMaster::~XTestMaster() {
  if (connection_->display == nullptr) return;
  remove();
  XCloseDisplay(connection_->display);
}

bool XTestMaster::ready() const { return connection_->pointer != 0; }

void XTestMaster::send(unsigned linux_key, bool pressed) {
  XTestFakeKeyEvent(connection_->display, linux_key + 8, pressed ? True : False, CurrentTime);
  XSync(connection_->display, False);
}

void XTestMaster::remove() {
  if (connection_->pointer == 0) return;
  XIRemoveMasterInfo removal{XIRemoveMaster, connection_->pointer, XIFloating, 0, 0};
  XIChangeHierarchy(connection_->display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&removal), 1);
  XSync(connection_->display, False);
  connection_->pointer = 0;
}

}  // namespace nubrel::platform::input::testing
