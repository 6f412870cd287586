// The certificates a client connection trusts, loaded once into the client context.
#pragma once

#include <openssl/ssl.h>

namespace nubrel::platform::http::detail {

// OpenSSL's default places (SSL_CERT_FILE and SSL_CERT_DIR honoured: the tests' own authority
// comes from there) and, on Windows, where OpenSSL knows no system folder, the roots of the
// system's certificate store.
void use_system_roots(SSL_CTX* context);

}  // namespace nubrel::platform::http::detail
