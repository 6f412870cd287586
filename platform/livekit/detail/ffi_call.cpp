#include "platform/livekit/detail/ffi_call.h"

#include <boost/asio/post.hpp>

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

}  // namespace

Task<Result<std::shared_ptr<OwnedEvent>>> call(FfiLibrary& library, proto::FfiRequest request,
                                               Executor executor,
                                               std::shared_ptr<const void> keep_alive) {
  auto* body = request_body(request);
  const auto* id_field = body ? body->GetDescriptor()->FindFieldByName("request_async_id") : nullptr;
  if (!id_field) co_return error(errc::livekit_request_failed);
  const auto async_id = library.next_async_id();
  body->GetReflection()->SetUInt64(body, id_field, async_id);

  auto reply = std::make_shared<AsyncQueue<std::shared_ptr<OwnedEvent>>>(executor, 1);
  library.expect_callback(async_id, [reply, executor, keep_alive](std::shared_ptr<OwnedEvent> event) {
    boost::asio::post(executor, [reply, event = std::move(event)]() mutable { reply->push(std::move(event)); });
  });
  auto response = library.request(request);
  if (!response.ok() || response_async_id(*response) != async_id) {
    library.forget_callback(async_id);
    co_return error(errc::livekit_request_failed);
  }
  co_return co_await reply->next(std::string(errc::livekit_request_failed));
}

}  // namespace nubrel::platform::livekit::detail
