// Brings the client in line with what the service grants for the saved organisation or open
// space, and gives a choice up when access is refused.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/uuid.h"
#include "service/account_state.h"

namespace nubrel::service {

inline constexpr char kOpenSpaceNamePrefix[] = "Open-Nubrel \u00B7 ";

// "permission_denied", "subscription_required" and "client_access_required".
bool is_access_code(std::string_view code);

// One refresh at a time under `refresh_lock`; each caller runs a complete one of its own.
boost::asio::awaitable<Status> refresh_organizations(AccountState& state);

// Leaves every room, stops the radio, forgets the organisation and tells the page, unless the
// preferences meanwhile name another organisation than `expected`.
boost::asio::awaitable<Status> apply_organization_state(AccountState& state,
                                                        std::optional<std::string> code,
                                                        std::optional<Uuid> expected);

}  // namespace nubrel::service
