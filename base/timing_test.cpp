#include "base/timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace nubrel {
namespace {

TEST(Timing, DefaultsAreTheProductionValues) {
  using namespace std::chrono_literals;
  struct Row {
    const char* name;
    Timing::Duration Timing::*member;
    Timing::Duration value;
  };
  const std::vector<Row> rows = {
      {"http_request_limit", &Timing::http_request_limit, 12s},
      {"session_refresh_margin", &Timing::session_refresh_margin, 60s},
      {"login_poll_period", &Timing::login_poll_period, 2s},
      {"events_retry_delay", &Timing::events_retry_delay, 2s},
      {"events_read_limit", &Timing::events_read_limit, 10s},
      {"update_check_limit", &Timing::update_check_limit, 15s},
      {"control_state_period", &Timing::control_state_period, 2s},
      {"voice_offline_limit", &Timing::voice_offline_limit, 900s},
      {"update_check_period", &Timing::update_check_period, 21'600s},
      {"radio_poll_period", &Timing::radio_poll_period, 2s},
      {"telemetry_period", &Timing::telemetry_period, 60s},
      {"telemetry_stats_limit", &Timing::telemetry_stats_limit, 4s},
      {"window_save_delay", &Timing::window_save_delay, 300ms},
      {"device_reply_limit", &Timing::device_reply_limit, 10s},
      {"device_supervisor_wait", &Timing::device_supervisor_wait, 2s},
      {"capture_receive_limit", &Timing::capture_receive_limit, 100ms},
      {"speaker_expiry", &Timing::speaker_expiry, 450ms},
      {"diagnostics_stats_limit", &Timing::diagnostics_stats_limit, 4s},
      {"stats_cache_age", &Timing::stats_cache_age, 1s},
      {"room_stats_limit", &Timing::room_stats_limit, 750ms},
      {"input_poll_period", &Timing::input_poll_period, 10ms},
      {"media_ended_grace", &Timing::media_ended_grace, 250ms},
      {"broadcast_connect_limit", &Timing::broadcast_connect_limit, 10s},
      {"broadcast_publish_limit", &Timing::broadcast_publish_limit, 10s},
      {"broadcast_frame_limit", &Timing::broadcast_frame_limit, 2s},
      {"broadcast_room_close_limit", &Timing::broadcast_room_close_limit, 2s},
      {"probe_limit", &Timing::probe_limit, 10s},
      {"probe_poll_period", &Timing::probe_poll_period, 20ms},
  };
  const Timing timing;
  for (const auto& row : rows) EXPECT_EQ(timing.*row.member, row.value) << row.name;
  EXPECT_EQ(timing.login_poll_attempts, 145u);
}

}  // namespace
}  // namespace nubrel
