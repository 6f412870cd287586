#include "platform/livekit/room_url.h"

#include <gtest/gtest.h>

namespace nubrel::platform::livekit {
namespace {

TEST(RoomUrl, AcceptsSecureUrlsAndPlainOnlyToLoopback) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"wss://rooms.example.com", true},
      {"wss://rooms.example.com:7443/rtc?x=1", true},
      {"WSS://rooms.example.com", true},
      {"ws://127.0.0.1:7880", true},
      {"ws://127.8.9.1", true},
      {"ws://[::1]:7880", true},
      {"ws://localhost:7880", true},
      {"ws://rooms.example.com", false},
      {"ws://192.168.1.10:7880", false},
      {"ws://localhost.example.com", false},
      {"ws://127.0.0.1.example.com", false},
      {"ws://user@127.0.0.1", false},
      {"wss://user:pass@rooms.example.com", false},
      {"https://rooms.example.com", false},
      {"http://127.0.0.1:7880", false},
      {"wss:///nohost", false},
      {"rooms.example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto checked = check_room_url(c.url);
    EXPECT_EQ(checked.ok(), c.accepted) << c.url;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), "room_url_refused") << c.url;
    }
  }
}

}  // namespace
}  // namespace nubrel::platform::livekit
