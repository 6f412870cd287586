#include "app/context_thread.h"

#include <optional>

#include "platform/threads/sized_thread.h"

namespace nubrel::app {

Result<ui::AppContext> build_app_context(const ui::AssetStoreData& assets) {
  std::optional<ui::AppContext> context;
  const bool built = platform::threads::run_on_sized_thread(
      kContextStackBytes, "app-context", [&] { context.emplace(ui::app_context(assets)); });
  if (!built) return error("unable to create thread with 8MiB stack");
  return std::move(*context);
}

}  // namespace nubrel::app
