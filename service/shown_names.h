// Names and titles in the service's answers are shown to the member, and some were typed by
// other members: none may carry controls, nor bidi overrides that disguise what surrounds them.
#pragma once

#include "base/json.h"

namespace nubrel::service {

// Every text, at any depth, under a key "name", "title" or "filename", or one ending in "_name",
// "_title" or "_filename", goes through strip_controls_and_bidi_overrides.
void strip_controls_from_names(Json& answer);

}  // namespace nubrel::service
