// The background task that keeps one events WebSocket open for the selected organisation while
// a member is signed in, and runs the refresh each change notice asks for.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "service/account_state.h"

namespace nubrel::service {

// Loops for ever; every failure leads to a new attempt after the retry delay.
boost::asio::awaitable<void> events_socket(AccountState& state);

}  // namespace nubrel::service
