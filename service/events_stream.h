// The background task that keeps one events WebSocket open for the selected organisation while
// a member is signed in, and runs the refreshes the change notices ask for: beside the reading,
// one of each kind at a time, and notices that come meanwhile make one more.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "service/account_state.h"

namespace nubrel::service {

// Loops for ever; every failure leads to a new attempt after the retry delay.
boost::asio::awaitable<void> events_socket(AccountState& state);

}  // namespace nubrel::service
