// Every period and time limit of the client, in one record so that tests can shorten them.
// The defaults are the production values.
#pragma once

#include <chrono>
#include <cstdint>

namespace nubrel {

struct Timing {
  using Duration = std::chrono::milliseconds;
  using s = std::chrono::seconds;
  using ms = std::chrono::milliseconds;

  // Service client
  Duration http_request_limit = s(12);
  Duration session_refresh_margin = s(60);
  Duration login_poll_period = s(2);
  std::uint32_t login_poll_attempts = 145;
  Duration events_retry_delay = s(2);
  Duration events_read_limit = s(10);
  Duration update_check_limit = s(15);

  // Background tasks
  Duration control_state_period = s(2);
  Duration voice_offline_limit = s(900);
  Duration update_check_period = s(21'600);
  Duration radio_poll_period = s(2);
  Duration telemetry_period = s(60);
  Duration telemetry_stats_limit = s(4);
  Duration window_save_delay = ms(300);

  // Audio engine and voice rooms
  Duration device_reply_limit = s(10);
  Duration device_supervisor_wait = s(2);
  Duration capture_receive_limit = ms(100);
  Duration speaker_expiry = ms(450);
  Duration diagnostics_stats_limit = s(4);
  Duration stats_cache_age = s(1);
  Duration room_stats_limit = ms(750);

  // Input
  Duration input_poll_period = ms(10);

  // Radio
  Duration media_ended_grace = ms(250);
  Duration broadcast_connect_limit = s(10);
  Duration broadcast_publish_limit = s(10);
  Duration broadcast_frame_limit = s(2);
  Duration broadcast_room_close_limit = s(2);
  Duration probe_limit = s(10);
  Duration probe_poll_period = ms(20);
};

}  // namespace nubrel
