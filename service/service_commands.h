// The page's service commands: the pass-through for its own requests, the explicit
// synchronisation and the two open-space commands. Each takes the call's arguments object.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/json.h"
#include "base/result.h"
#include "service/account_state.h"

namespace nubrel::service {

// {path, method, body?}: the service's answer; a missing or null body sends none.
boost::asio::awaitable<Result<Json>> api_command(AccountState& state, const Json& args);

// Null once a refresh has run.
boost::asio::awaitable<Result<Json>> synchronize_command(AccountState& state);

// The stored open space with its networks normalised. Fails with "invalid_invitation" outside one.
boost::asio::awaitable<Result<Json>> open_nubrel_space_command(AccountState& state);

// {link}: checks the invitation with the service, stores it, and refreshes into the space.
boost::asio::awaitable<Result<Json>> open_nubrel_enter_command(AccountState& state, const Json& args);

}  // namespace nubrel::service
