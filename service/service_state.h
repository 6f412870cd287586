// What the service client keeps for the life of the process: the service's address, the one
// HTTP client, the session under its lock, the generation counter and the sign-in lock. The
// application state holds one of these; the hooks reach the parts of the client that the
// account changes (voice, the overlay, the push-to-talk target, the browser).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async_lock.h"
#include "base/result.h"
#include "base/timing.h"
#include "platform/http/http_client.h"
#include "platform/keychain/credential_store.h"
#include "service/session.h"

namespace nubrel::service {

struct AccountHooks {
  // Clears the audio engine's push-to-talk target.
  std::function<void()> clear_ptt_target = [] {};
  // Leaves every voice room.
  std::function<boost::asio::awaitable<void>()> disconnect_voice;
  // Hides the overlay window; fails with "overlay_unavailable" after a line on standard error.
  std::function<boost::asio::awaitable<Status>()> hide_overlay =
      []() -> boost::asio::awaitable<Status> { co_return Status(); };
  // Empties the per-network receive and transmit rights.
  std::function<void()> clear_voice_permissions = [] {};
  // Opens a URL in the system browser; the error's text is the opener's own message.
  std::function<boost::asio::awaitable<Status>(std::string url)> open_url;
  // Shows the member a sign-in address that no browser could open.
  std::function<void(const std::string& url)> show_sign_in_address = [](const std::string&) {};
  // Tells the page, once a run, that the session lives in memory only and ends with the client.
  std::function<void()> session_not_kept = [] {};
};

class ServiceState {
 public:
  ServiceState(std::string api_base_url, const Timing& timing, platform::keychain::CredentialStore& store,
               boost::asio::any_io_executor blocking, std::optional<Session> stored_session,
               AccountHooks hooks)
      : api_base_url(std::move(api_base_url)),
        timing(timing),
        http(timing.http_request_limit),
        store(store),
        blocking(std::move(blocking)),
        session(std::move(stored_session)),
        hooks(std::move(hooks)) {}

  const std::string api_base_url;  // https origin without a trailing slash
  const Timing timing;
  platform::http::HttpClient http;
  platform::keychain::CredentialStore& store;
  const boost::asio::any_io_executor blocking;
  AsyncMutex<std::optional<Session>> session;
  // Changes, under the session lock, whenever the session is replaced or cleared.
  std::atomic<std::uint64_t> session_generation{0};
  // Taken before the session lock by refresh, sign-in and sign-out.
  AsyncLock auth_lock;
  // A sign-in runs while this is the number it drew: a cancel or a newer sign-in ends it.
  std::atomic<std::uint64_t> sign_in_generation{0};
  // The session of this run never reached the credential store (no keyring), so none waits
  // there to be deleted.
  std::atomic<bool> session_in_memory_only{false};
  std::atomic<bool> told_session_not_kept{false};
  AccountHooks hooks;
};

}  // namespace nubrel::service
