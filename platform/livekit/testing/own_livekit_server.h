// A livekit-server of the test's own on loopback, with the shared server's key and secret, which
// the test may kill and start again without disturbing the tests that share the other one.
#pragma once

#include <sys/types.h>

#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::platform::livekit::testing {

class OwnLivekitServer {
 public:
  // Unreachable media: signalling answers, but the server offers its media only at an address
  // nobody answers, as behind a firewall that blocks it; no connect ever completes.
  enum class Media { reachable, unreachable };

  // Picks three free neighbouring ports; nothing runs until `start`.
  explicit OwnLivekitServer(const LivekitServer& shared, Media media = Media::reachable);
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
  Media media_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace nubrel::platform::livekit::testing
