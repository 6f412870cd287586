#include "platform/livekit/detail/ffi_library.h"

#include <vector>

namespace nubrel::platform::livekit::detail {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

void collect_handles(const Message& message, std::vector<std::uint64_t>& out) {
  if (const auto* handle = dynamic_cast<const proto::FfiOwnedHandle*>(&message)) {
    if (handle->id() != 0) out.push_back(handle->id());
    return;
  }
  const auto* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const auto* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (field->is_repeated()) {
      for (int i = 0; i < reflection->FieldSize(message, field); ++i)
        collect_handles(reflection->GetRepeatedMessage(message, field, i), out);
    } else {
      collect_handles(reflection->GetMessage(message, field), out);
    }
  }
}

}  // namespace

OwnedEvent::~OwnedEvent() {
  std::vector<std::uint64_t> handles;
  collect_handles(event_, handles);
  if (handles.empty()) return;
  if (auto library = FfiLibrary::instance(); library.ok())
    for (auto id : handles) (*library)->drop_handle(id);
}

}  // namespace nubrel::platform::livekit::detail
