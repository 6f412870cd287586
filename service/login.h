// Signing in with Discord through the service (the browser does the sign-in, the client polls
// for its end) and signing out.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "service/service_state.h"

namespace nubrel::service {

// JSON null once signed in, for this run only when no credential store keeps the session; or
// "api_unavailable", "auth_unavailable", "invalid_response", "auth_timeout", "auth_failed",
// "auth_cancelled". When no browser opens, the address goes to `show_sign_in_address` and the
// sign-in waits all the same.
boost::asio::awaitable<Result<Json>> login(ServiceState& state);

// Ends the sign-in that runs, if one does: it fails with "auth_cancelled" within a tenth of a
// second.
void cancel_login(ServiceState& state);

// JSON null once signed out, also when the overlay could not be hidden; or
// "secure_storage_unavailable" when a session kept in the store cannot be deleted there.
boost::asio::awaitable<Result<Json>> logout(ServiceState& state);

// "browser_unavailable" after telling standard error why.
boost::asio::awaitable<Status> open_system_browser(ServiceState& state, std::string url);

// Only an absolute https URL with a host is handed to the browser.
bool is_browser_url(std::string_view url);

}  // namespace nubrel::service
