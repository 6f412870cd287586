#include "platform/livekit/detail/ffi_call.h"

#include <boost/asio/post.hpp>

#include <mutex>
#include <optional>

#include "platform/livekit/detail/async_queue.h"

namespace nubrel::platform::livekit::detail {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

Message* request_body(proto::FfiRequest& request) {
  const auto* oneof = request.GetDescriptor()->FindOneofByName("message");
  const auto* field = request.GetReflection()->GetOneofFieldDescriptor(request, oneof);
  return field ? request.GetReflection()->MutableMessage(&request, field) : nullptr;
}

std::optional<std::uint64_t> response_async_id(const proto::FfiResponse& response) {
  const auto* oneof = response.GetDescriptor()->FindOneofByName("message");
  const auto* field = response.GetReflection()->GetOneofFieldDescriptor(response, oneof);
  if (!field) return std::nullopt;
  const auto& body = response.GetReflection()->GetMessage(response, field);
  const auto* async_id = body.GetDescriptor()->FindFieldByName("async_id");
  if (!async_id) return std::nullopt;
  return body.GetReflection()->GetUInt64(body, async_id);
}

// The reply and whether its waiter is still there; both change under one lock, so a callback
// is either queued for the waiter or handed to the unclaimed handler, never lost.
struct PendingReply {
  PendingReply(const Executor& executor, UnclaimedCallback unclaimed) : reply(executor, 1), unclaimed(std::move(unclaimed)) {}
  std::mutex lock;
  bool given_up = false;
  AsyncQueue<std::shared_ptr<OwnedEvent>> reply;
  UnclaimedCallback unclaimed;

  void arrive(std::shared_ptr<OwnedEvent> event) {
    {
      std::lock_guard held(lock);
      if (!given_up) {
        reply.push(std::move(event));
        return;
      }
    }
    if (unclaimed) unclaimed(std::move(event));
  }

  void give_up() {
    std::optional<std::shared_ptr<OwnedEvent>> late;
    {
      std::lock_guard held(lock);
      given_up = true;
      auto waiting = reply.poll("");
      if (waiting.ok() && *waiting) late = std::move(**waiting);
    }
    if (late && unclaimed) unclaimed(std::move(*late));
  }
};

}  // namespace

Task<Result<std::shared_ptr<OwnedEvent>>> call(FfiLibrary& library, proto::FfiRequest request,
                                               Executor executor,
                                               std::shared_ptr<const void> keep_alive,
                                               UnclaimedCallback unclaimed) {
  auto* body = request_body(request);
  const auto* id_field = body ? body->GetDescriptor()->FindFieldByName("request_async_id") : nullptr;
  if (!id_field) co_return error(errc::livekit_request_failed);
  const auto async_id = library.next_async_id();
  body->GetReflection()->SetUInt64(body, id_field, async_id);

  auto pending = std::make_shared<PendingReply>(executor, std::move(unclaimed));
  library.expect_callback(async_id, [pending, executor, keep_alive](std::shared_ptr<OwnedEvent> event) {
    boost::asio::post(executor, [pending, event = std::move(event)]() mutable { pending->arrive(std::move(event)); });
  });
  auto response = library.request(request);
  if (!response.ok() || response_async_id(*response) != async_id) {
    library.forget_callback(async_id);
    co_return error(errc::livekit_request_failed);
  }
  auto answer = co_await pending->reply.next(std::string(errc::livekit_request_failed));
  if (!answer.ok()) pending->give_up();
  co_return answer;
}

}  // namespace nubrel::platform::livekit::detail
