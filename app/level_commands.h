// The three commands that only read or switch the audio engine: capture_meter, microphone_test
// and connection_quality.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "audio-engine/engine.h"
#include "base/result.h"

namespace nubrel::app {

Status register_audio_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::EngineLevels> engine);

}  // namespace nubrel::app
