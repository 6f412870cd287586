// The audio engine in the running client: the engine set-up hands to `Native`, and the engine's
// commands.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "app/native.h"
#include "audio-engine/engine.h"
#include "base/result.h"

namespace nubrel::app {

// The engine, kept in `running` for its commands and its stop.
std::shared_ptr<audio_engine::Engine> construct_audio_engine(boost::asio::any_io_executor executor,
                                                             boost::asio::any_io_executor blocking,
                                                             std::shared_ptr<audio_engine::RunningEngine>& running);

// audio_devices, configure_audio, preview_dsp, diagnostics, capture_meter, microphone_test and
// connection_quality.
Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::RunningEngine> engine,
                                      std::shared_ptr<Native> native);

}  // namespace nubrel::app
