// One running instance per user. On Linux a socket is both the instance lock and the way a second
// start hands its arguments over: first one in the abstract namespace, named after the user id,
// which follows no environment variable and vanishes with its process. Another user can bind that
// name first; then the socket lies in this user's own runtime folder, guarded by a lock file there.
// On Windows every start creates the named mutex "Local\<name>" (the session's namespace), which
// lasts as long as its process, for an installer to see; the first start holds a named pipe that
// only this user can open, which takes the hand-overs; the pipe's name carries the user and the
// session.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::shell {

struct SecondStart {
  std::vector<std::string> args;  // the program path first
  std::string cwd;
};

// What every start of the program claims, made this user's by `program_instance_name`. The
// mutex's name is known outside the program (an installer looks for a running client by it).
inline constexpr std::string_view kProgramInstance = "com.nubrel.app.instance-v2";

// The name this user's instances of the program claim; `scope` (empty outside tests) keeps a
// test's instances apart from every other.
std::string program_instance_name(std::string_view scope);

class SingleInstance {
 public:
  // Claims `name` (at most 107 bytes). Linux: the abstract name, else, when another user's process
  // holds it, "$XDG_RUNTIME_DIR/<name>" with "<name>.lock" beside it. Fails with
  // "instance_lock_unavailable" when no socket (pipe) can be made, or on Linux the abstract name is
  // another user's and the runtime folder is missing or not this user's alone; a name held by a
  // running instance of this user is no failure.
  static Result<std::unique_ptr<SingleInstance>> claim(const std::string& name);

  // Stops and joins the listener.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process holds the name.
  bool first() const;

  // Second start only: hands the arguments to the holder and waits for it to take them. Fails
  // with "instance_handover_failed", also when the holder is another user's process.
  Status hand_over(const std::vector<std::string>& args, const std::string& cwd) const;

  // First start only: from now on each hand-over from a process of this user reaches `deliver`,
  // on the listener's own thread.
  void listen(std::function<void(SecondStart)> deliver);

  // Whether the process `pid` answers under this name, a running instance rather than a stale
  // copy: on Linux it holds a socket bound to it (abstract or in the runtime folder) in this
  // network namespace, on Windows it serves the pipe.
  bool held_by(int pid) const;

 private:
  // The socket's address, and for the first start its listening socket and (in the runtime
  // folder) the lock file.
  struct Held;

  explicit SingleInstance(std::unique_ptr<Held> held);
  static Result<std::unique_ptr<SingleInstance>> claim_in_runtime_folder(const std::string& name);

  std::unique_ptr<Held> held_;
  std::jthread listener_;
};

}  // namespace nubrel::platform::shell
