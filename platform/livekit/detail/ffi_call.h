#pragma once

#include <functional>
#include <memory>

#include "platform/livekit/detail/ffi_library.h"
#include "platform/livekit/room_client.h"

namespace nubrel::platform::livekit::detail {

using UnclaimedCallback = std::function<void(std::shared_ptr<OwnedEvent>)>;

// Sends a request that is answered by a callback and waits for that callback on `executor`.
// `keep_alive` (a buffer the library reads) lives until the callback came, even when the waiting
// task has given up; a callback that comes after the waiter gave up goes to `unclaimed`, on
// `executor`, so that what it brings can be undone.
Task<Result<std::shared_ptr<OwnedEvent>>> call(FfiLibrary& library, proto::FfiRequest request,
                                               Executor executor,
                                               std::shared_ptr<const void> keep_alive = {},
                                               UnclaimedCallback unclaimed = {});

}  // namespace nubrel::platform::livekit::detail
