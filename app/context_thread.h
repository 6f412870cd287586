// Builds the compiled application context on its own thread with an 8 MiB stack.
#pragma once

#include "base/result.h"
#include "ui/app_config.h"

namespace nubrel::app {

inline constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

// Fails with "unable to create thread with 8MiB stack".
Result<ui::AppContext> build_app_context(const ui::AssetStoreData& assets);

}  // namespace nubrel::app
