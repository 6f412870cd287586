// The page's update commands: ask whether an update is offered for this install, and download,
// verify and install it the way the install's kind takes it: a tree in a user prefix is swapped
// for the new one and the client restarts into it; the Debian package's next version goes to the
// system's installer and the client ends.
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
  VoiceRooms& voice;
  EventSink& events;
  // Where a Debian package waits for the system's installer.
  std::filesystem::path package_folder;
  // Has the installed program take this process's place once the client has ended; returns at once.
  std::function<void(const std::filesystem::path& executable)> restart;
  // Ends the client with this exit code, as quitting from the tray does; returns at once.
  std::function<void(int code)> end_client;
  Timing::Duration check_limit = Timing{}.update_check_limit;
};

// {"available": false} or {"available": true, "body": ..., "version": ...}. Fails with
// "update_via_flatpak", "updater_not_configured" or "update_unavailable" (also after 15 s, and
// for an install that is not updated in place, with the reason on standard error).
boost::asio::awaitable<Result<Json>> check_update_command(UpdateServices& services);

// Null when nothing is offered; after an install the client restarts or ends. Fails with
// "update_deferred" while push-to-talk is latched, "update_via_flatpak", "updater_not_configured"
// or "update_unavailable", with the reason on standard error. The voice rooms are left only once
// the install can go ahead: a Debian package without any installer to take it keeps them.
boost::asio::awaitable<Result<Json>> install_update_command(UpdateServices& services);

}  // namespace nubrel::service
