#include "base/json_reply.h"

namespace nubrel {

JsonReply::JsonReply(const Json& value) : text_(value.dump(-1, ' ', false, Json::error_handler_t::replace)) {}

}  // namespace nubrel
