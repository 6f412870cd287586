// The page's service commands: the pass-through for its own requests, the explicit
// synchronisation and the two open-space commands.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "service/account_state.h"

namespace nubrel::service {

// The service's answer; without a body the request sends none.
boost::asio::awaitable<Result<Json>> api_command(AccountState& state, std::string path, std::string method,
                                                 std::optional<Json> body);

// Null once a refresh has run.
boost::asio::awaitable<Result<Json>> synchronize_command(AccountState& state);

// The stored open space with its networks normalised. Fails with "invalid_invitation" outside one.
boost::asio::awaitable<Result<Json>> open_nubrel_space_command(AccountState& state);

// Checks the invitation with the service, stores it, and refreshes into the space.
boost::asio::awaitable<Result<Json>> open_nubrel_enter_command(AccountState& state, std::string link);

}  // namespace nubrel::service
