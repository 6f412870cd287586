// The page's update commands: ask whether an update is offered, and download, verify, install
// and restart into it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <functional>

#include "base/event_sink.h"
#include "base/json.h"
#include "base/result.h"
#include "base/timing.h"
#include "platform/http/http_client.h"
#include "service/account_state.h"
#include "service/updater.h"

namespace nubrel::service {

struct UpdateServices {
  UpdaterConfig config;
  platform::http::HttpClient& http;
  PttLatchAccess& ptt_latch;
  audio_engine::VoiceRooms& voice;
  EventSink& events;
  // Starts the installed executable in place of this process; returns only in tests.
  std::function<void(const std::filesystem::path& executable)> restart;
  Timing::Duration check_limit = Timing{}.update_check_limit;
};

// {"available": false} or {"available": true, "body": ..., "version": ...}. Fails with
// "update_via_flatpak", "updater_not_configured" or "update_unavailable" (also after 15 s).
boost::asio::awaitable<Result<Json>> check_update_command(UpdateServices& services);

// Null when nothing is offered; after an install the process is replaced. Fails with
// "update_deferred" while push-to-talk is latched, "update_via_flatpak", "updater_not_configured"
// or "update_unavailable".
boost::asio::awaitable<Result<Json>> install_update_command(UpdateServices& services);

// Replaces this process with `executable`, with the arguments it was started with.
[[noreturn]] void restart_executable(const std::filesystem::path& executable);

}  // namespace nubrel::service
