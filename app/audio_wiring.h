// The audio engine's commands in the running client.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "app/native.h"
#include "audio-engine/engine.h"
#include "base/result.h"

namespace nubrel::app {

// audio_devices, configure_audio, preview_dsp, diagnostics, capture_meter, microphone_test and
// connection_quality.
Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::RunningEngine> engine,
                                      std::shared_ptr<Native> native);

}  // namespace nubrel::app
