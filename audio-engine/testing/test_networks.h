// Two networks for the engine's tests.
#pragma once

#include "base/uuid.h"

namespace nubrel::audio_engine::testing {

inline const Uuid kNetworkA{{1}};
inline const Uuid kNetworkB{{2}};

}  // namespace nubrel::audio_engine::testing
