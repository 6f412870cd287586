// TLS as every client connection uses it: the system roots (SSL_CERT_FILE honoured), TLS 1.2 or
// newer, and the peer's certificate checked against the host by name or by address.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <openssl/ssl.h>

#include <string>

namespace nubrel::platform::http {

boost::asio::ssl::context& tls_client_context();

// Names the expected peer on the connection (and sends a host name as SNI); false on failure.
bool expect_tls_peer(SSL* ssl, const std::string& host);

}  // namespace nubrel::platform::http
