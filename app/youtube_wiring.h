// The page's YouTube commands over `Native`: "radio_youtube_metadata" and "radio_youtube_download".
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "radio/radio_app.h"

namespace nubrel::app {

// `radio` names the library's and the tools' folders; both commands provision yt-dlp through
// `Native`'s shared HTTP client under its one install lock.
Status register_youtube_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                 std::shared_ptr<const AppServices> services, radio::RadioApp radio);

}  // namespace nubrel::app
