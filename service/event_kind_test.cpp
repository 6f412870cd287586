#include "service/event_kind.h"

#include <gtest/gtest.h>

namespace nubrel::service {
namespace {

TEST(ClassifyEventKind, FollowsTheFrameTable) {
  struct Case {
    std::string_view kind;
    std::optional<std::string_view> change_kind;
    EventRefreshes expected;
  };
  const EventRefreshes both{true, true}, organizations{true, false}, radio{false, true}, none{};
  const Case cases[] = {
      {"state.resync", std::nullopt, both},
      {"state.resync", "radio_x", both},
      {"state.changed", std::nullopt, both},
      {"state.changed", "radio_station", radio},
      {"state.changed", "network_update", both},
      {"state.changed", "network_rights", organizations},
      {"state.changed", "unknown", none},
      {"state.changed", "", none},
      {"network_update", std::nullopt, both},
      {"network_created", std::nullopt, organizations},
      {"Network_update", std::nullopt, none},
      {"", "group_renamed", organizations},
      {"", "operation_x", organizations},
      {"", "membership_x", organizations},
      {"", "participant_x", organizations},
      {"", "manager_x", organizations},
      {"", "discord_roles_x", organizations},
      {"", "open_nubrel_x", organizations},
      {"", "emergency", organizations},
      {"", "emergency_x", none},
      {"", "resource_delete", both},
      {"", "radio_", radio},
      {"ready", std::nullopt, none},
      {"", std::nullopt, none},
      {"STATE.RESYNC", std::nullopt, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_event_kind(c.kind, c.change_kind), c.expected)
        << c.kind << " / " << c.change_kind.value_or("(none)");
  }
}

TEST(EventsUrl, SwapsTheSchemeAndAppendsThePath) {
  EXPECT_EQ(*events_url("https://127.0.0.1:8443"), "wss://127.0.0.1:8443/api/v1/events");
  EXPECT_EQ(*events_url("https://h/"), "wss://h//api/v1/events");
  EXPECT_EQ(*events_url("http://h"), "ws://h/api/v1/events");
  EXPECT_EQ(events_url("no url").error(), "invalid_request");
}

}  // namespace
}  // namespace nubrel::service
