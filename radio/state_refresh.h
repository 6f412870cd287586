// Follows the organisation's shared radio state: fetches the station, brings this client's
// transport in line with it, and hands the station to the page as "radio-state".
#pragma once

#include <memory>

#include "radio/radio_context.h"

namespace nubrel::radio {

// Holds `control_lock` throughout. Without an organisation, or when the station cannot be
// read, nothing changes and nothing is emitted; the next trigger tries again.
Task<void> refresh_radio_state(std::shared_ptr<RadioContext> context);

}  // namespace nubrel::radio
