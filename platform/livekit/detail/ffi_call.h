#pragma once

#include <memory>

#include "platform/livekit/detail/ffi_library.h"
#include "platform/livekit/room_client.h"

namespace nubrel::platform::livekit::detail {

// Sends a request that is answered by a callback and waits for that callback on `executor`.
// `keep_alive` (a buffer the library reads) lives until the callback came, even when the waiting
// task has given up.
Task<Result<std::shared_ptr<OwnedEvent>>> call(FfiLibrary& library, proto::FfiRequest request,
                                               Executor executor,
                                               std::shared_ptr<const void> keep_alive = {});

}  // namespace nubrel::platform::livekit::detail
