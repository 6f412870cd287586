// A livekit-server of the test's own on loopback, with the shared server's key and secret, which
// the test may kill and start again without disturbing the tests that share the other one.
#pragma once

#include <sys/types.h>

#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::platform::livekit::testing {

class OwnLivekitServer {
 public:
  // Picks three free neighbouring ports; nothing runs until `start`.
  explicit OwnLivekitServer(const LivekitServer& shared);
  ~OwnLivekitServer();
  OwnLivekitServer(const OwnLivekitServer&) = delete;
  OwnLivekitServer& operator=(const OwnLivekitServer&) = delete;

  // Its address with the shared keys; the same across restarts.
  const LivekitServer& server() const { return server_; }

  // Starts the server and waits, at most 30 s, until it answers HTTP.
  bool start();
  // Ends it at once, as a crash would.
  void kill();

 private:
  LivekitServer server_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace nubrel::platform::livekit::testing
