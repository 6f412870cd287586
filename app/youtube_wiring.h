// The page's YouTube commands over `Native`: "radio_youtube_metadata" and "radio_youtube_download".
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "radio/media/youtube_context.h"
#include "radio/radio_app.h"

namespace nubrel::app {

// `radio` names the library's and the tools' folders; both commands provision the `release` of
// yt-dlp through `Native`'s shared HTTP client under its one install lock.
Status register_youtube_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                 std::shared_ptr<const AppServices> services, radio::RadioApp radio,
                                 radio::media::YtDlpRelease release = radio::media::pinned_yt_dlp_release());

}  // namespace nubrel::app
