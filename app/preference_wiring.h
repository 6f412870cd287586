// The page's preference commands over `Native`: "preferences", "save_preferences",
// "set_participant_volume" and "set_user_name".
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"

namespace nubrel::app {

// Also registers the reader of the "Preferences" record.
Status register_preference_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                    std::shared_ptr<const AppServices> services);

}  // namespace nubrel::app
