#include "platform/http/detail/system_roots.h"

namespace nubrel::platform::http::detail {

void use_system_roots(SSL_CTX* context) { SSL_CTX_set_default_verify_paths(context); }

}  // namespace nubrel::platform::http::detail
