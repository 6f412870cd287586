// The sound layer over SDL2 audio (PulseAudio or PipeWire here, WASAPI on Windows).
//
// SDL streams I16, U16, I32 and F32 itself (converting from the device's own format and rate);
// U32 and F64 are converted here, on the callback thread, through a buffer allocated when the
// stream opens. Device names are SDL's (PulseAudio descriptions); monitors of outputs are
// listed as inputs only when SDL_AUDIO_INCLUDE_MONITORS=1.
#pragma once

#include <memory>

#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound {

// Fails with "sound_system_unavailable" when SDL audio cannot start.
Result<std::unique_ptr<SoundSystem>> open_sdl_sound_system();

}  // namespace nubrel::platform::sound
