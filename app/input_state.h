// The push-to-talk latch and the held inputs as the shared state keeps them.
#pragma once

#include "app/ptt/ptt_latch.h"
#include "input-engine/input_event.h"

namespace nubrel::app {

using input_engine::HeldInput;
using ptt::PttLatch;
using ptt::release_ptt_latch_network;

}  // namespace nubrel::app
