// LiveKit's FFI library, loaded by path and initialised once per process. Its callback runs on
// the library's threads: it only decodes the event and hands it to the sink registered for the
// event's async id or handle, which posts it onto an executor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/result.h"
#include "platform/livekit/detail/messages.h"

namespace nubrel::platform::livekit::detail {

namespace proto = ::livekit::proto;

// The library's name, of which platform/libraries makes the file's (liblivekit_ffi.so,
// livekit_ffi.dll).
inline constexpr char kFfiLibraryName[] = "livekit_ffi";

// An event and the handles it brings; whatever handle nobody took is dropped with it.
class OwnedEvent {
 public:
  explicit OwnedEvent(proto::FfiEvent event) : event_(std::move(event)) {}
  OwnedEvent(const OwnedEvent&) = delete;
  OwnedEvent& operator=(const OwnedEvent&) = delete;
  ~OwnedEvent();
  proto::FfiEvent& event() { return event_; }

 private:
  proto::FfiEvent event_;
};

using EventSink = std::function<void(std::shared_ptr<OwnedEvent>)>;

class FfiHandle;

class FfiLibrary {
 public:
  // "livekit_unavailable" when the library cannot be loaded.
  static Result<FfiLibrary*> instance();

  Result<proto::FfiResponse> request(const proto::FfiRequest& request);
  void drop_handle(std::uint64_t id);
  std::uint64_t next_async_id();

  // A sink for one callback; it is forgotten once the callback was delivered.
  void expect_callback(std::uint64_t async_id, EventSink sink);
  void forget_callback(std::uint64_t async_id);
  // A sink for the events of a room or an audio stream, until removed.
  void route_handle(std::uint64_t handle, EventSink sink);
  void unroute_handle(std::uint64_t handle);

  void deliver(proto::FfiEvent event);

 private:
  struct Symbols;
  explicit FfiLibrary(const Symbols& symbols);
  struct State;
  std::shared_ptr<State> state_;
};

// Owns one handle of the library and drops it when destroyed.
class FfiHandle {
 public:
  FfiHandle() = default;
  explicit FfiHandle(std::uint64_t id) : id_(id) {}
  FfiHandle(FfiHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  FfiHandle& operator=(FfiHandle&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~FfiHandle() { reset(); }
  std::uint64_t id() const { return id_; }
  void reset();

 private:
  std::uint64_t id_ = 0;
};

// Takes a handle out of a message, so that the message no longer drops it.
FfiHandle take_handle(proto::FfiOwnedHandle& handle);

}  // namespace nubrel::platform::livekit::detail
