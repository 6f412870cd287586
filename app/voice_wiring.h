// The voice room session in the running client: the engine's rooms follow the joined networks
// and rights kept in `Native`, and reach the page through its shell.
#pragma once

#include <boost/asio/any_io_executor.hpp>

#include "app/native.h"
#include "audio-engine/engine.h"

namespace nubrel::app {

// Room tasks run on `executor`. Without the room library every room connect fails, and standard
// error says why.
void plug_voice_session(audio_engine::RunningEngine& engine, Native& native, boost::asio::any_io_executor executor);

}  // namespace nubrel::app
