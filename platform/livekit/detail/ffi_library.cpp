#include "platform/livekit/detail/ffi_library.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/libraries/private_library.h"
#include "platform/livekit/redact.h"

namespace nubrel::platform::livekit::detail {
namespace {

using Callback = void (*)(const std::uint8_t* data, std::size_t length);
using InitializeFn = void (*)(Callback callback, bool capture_logs, const char* sdk, const char* version);
using RequestFn = std::uint64_t (*)(const std::uint8_t* data, std::size_t length,
                                    const std::uint8_t** response, std::size_t* response_length);
using DropHandleFn = bool (*)(std::uint64_t handle);

FfiLibrary* loaded = nullptr;

void on_ffi_event(const std::uint8_t* data, std::size_t length) {
  proto::FfiEvent event;
  if (!event.ParseFromArray(data, static_cast<int>(length))) return;
  if (loaded) loaded->deliver(std::move(event));
}

void write_diagnostic(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "livekit: %.*s%s\n", static_cast<int>(what.size()), what.data(),
               redact_secrets(text).c_str());
}

// The async id of a callback event: every callback message has one.
std::optional<std::uint64_t> callback_async_id(const proto::FfiEvent& event) {
  const auto* oneof = event.GetDescriptor()->FindOneofByName("message");
  const auto* field = event.GetReflection()->GetOneofFieldDescriptor(event, oneof);
  if (!field || field->type() != google::protobuf::FieldDescriptor::TYPE_MESSAGE) return std::nullopt;
  const auto& message = event.GetReflection()->GetMessage(event, field);
  const auto* async_id = message.GetDescriptor()->FindFieldByName("async_id");
  if (!async_id || async_id->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_UINT64)
    return std::nullopt;
  return message.GetReflection()->GetUInt64(message, async_id);
}

}  // namespace

struct FfiLibrary::Symbols {
  RequestFn request;
  DropHandleFn drop_handle;
};

struct FfiLibrary::State {
  Symbols symbols;
  std::atomic<std::uint64_t> next_async_id{1};
  std::mutex mutex;
  std::unordered_map<std::uint64_t, EventSink> callbacks;
  std::unordered_map<std::uint64_t, EventSink> handles;
};

FfiLibrary::FfiLibrary(const Symbols& symbols) : state_(std::make_shared<State>()) {
  state_->symbols = symbols;
}

Result<FfiLibrary*> FfiLibrary::instance() {
  static const Result<FfiLibrary*> library = []() -> Result<FfiLibrary*> {
    const auto* module = libraries::open_private_library(kFfiLibraryName);
    if (!module) return error(errc::livekit_unavailable);
    auto initialize = module->function<InitializeFn>("livekit_ffi_initialize");
    Symbols symbols{module->function<RequestFn>("livekit_ffi_request"),
                    module->function<DropHandleFn>("livekit_ffi_drop_handle")};
    if (!initialize || !symbols.request || !symbols.drop_handle) {
      write_diagnostic("the FFI library lacks its entry points", "");
      return error(errc::livekit_unavailable);
    }
    // Lives as long as the process: the library may call back until the very end.
    loaded = new FfiLibrary(symbols);
    initialize(&on_ffi_event, true, "cpp", "0.1.0");
    return loaded;
  }();
  return library;
}

Result<proto::FfiResponse> FfiLibrary::request(const proto::FfiRequest& request) {
  const std::string bytes = request.SerializeAsString();
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  FfiHandle response_handle(state_->symbols.request(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    bytes.size(), &data, &length));
  proto::FfiResponse response;
  if (response_handle.id() == 0 || !response.ParseFromArray(data, static_cast<int>(length)))
    return error(errc::livekit_request_failed);
  return response;
}

void FfiLibrary::drop_handle(std::uint64_t id) {
  if (id != 0) state_->symbols.drop_handle(id);
}

std::uint64_t FfiLibrary::next_async_id() { return state_->next_async_id++; }

void FfiLibrary::expect_callback(std::uint64_t async_id, EventSink sink) {
  std::lock_guard lock(state_->mutex);
  state_->callbacks[async_id] = std::move(sink);
}

void FfiLibrary::forget_callback(std::uint64_t async_id) {
  std::lock_guard lock(state_->mutex);
  state_->callbacks.erase(async_id);
}

void FfiLibrary::route_handle(std::uint64_t handle, EventSink sink) {
  std::lock_guard lock(state_->mutex);
  state_->handles[handle] = std::move(sink);
}

void FfiLibrary::unroute_handle(std::uint64_t handle) {
  EventSink released;
  std::lock_guard lock(state_->mutex);
  if (auto found = state_->handles.find(handle); found != state_->handles.end()) {
    released = std::move(found->second);
    state_->handles.erase(found);
  }
}

void FfiLibrary::deliver(proto::FfiEvent event) {
  if (event.has_logs()) {
    for (const auto& record : event.logs().records())
      if (record.level() <= proto::LOG_WARN) write_diagnostic(record.target() + ": ", record.message());
    return;
  }
  if (event.has_panic()) {
    write_diagnostic("panic: ", event.panic().message());
    return;
  }
  auto owned = std::make_shared<OwnedEvent>(std::move(event));
  const auto& message = owned->event();
  EventSink sink;
  {
    std::lock_guard lock(state_->mutex);
    if (message.has_room_event() || message.has_audio_stream_event()) {
      const auto handle = message.has_room_event() ? message.room_event().room_handle()
                                                   : message.audio_stream_event().stream_handle();
      if (auto found = state_->handles.find(handle); found != state_->handles.end()) sink = found->second;
    } else if (auto async_id = callback_async_id(message)) {
      if (auto found = state_->callbacks.find(*async_id); found != state_->callbacks.end()) {
        sink = std::move(found->second);
        state_->callbacks.erase(found);
      }
    }
  }
  if (sink) sink(std::move(owned));
}

void FfiHandle::reset() {
  if (id_ != 0 && loaded) loaded->drop_handle(id_);
  id_ = 0;
}

FfiHandle take_handle(proto::FfiOwnedHandle& handle) {
  const auto id = handle.id();
  handle.set_id(0);
  return FfiHandle(id);
}

}  // namespace nubrel::platform::livekit::detail
