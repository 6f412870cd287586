// The voice room session in the running client: the engine's rooms follow the joined networks
// and rights kept in `Native`, and reach the page through its shell.
#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <memory>

#include "audio-engine/engine.h"
#include "audio-engine/session/voice_reconcile.h"

namespace nubrel::app {

// The engine `starting` becomes with its voice room session over `state`, whose owner outlives
// it. Room tasks run on `executor`. Without the room library every room connect fails, and
// standard error says why.
std::shared_ptr<audio_engine::RunningEngine> finish_with_voice_session(
    audio_engine::StartingEngine& starting, audio_engine::session::ReconcileState state,
    boost::asio::any_io_executor executor);

}  // namespace nubrel::app
