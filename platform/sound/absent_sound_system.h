// The sound layer of a machine whose sound server cannot start: it has no devices, and listing or
// opening one fails with "sound_system_unavailable". The engine runs on it as on any other.
#pragma once

#include <memory>

#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound {

std::unique_ptr<SoundSystem> make_absent_sound_system();

}  // namespace nubrel::platform::sound
