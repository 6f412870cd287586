// TLS client settings of the update download and the events WebSocket: the system roots
// (SSL_CERT_FILE honoured), TLS 1.2 at least, and the peer checked against the URL's host.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <openssl/ssl.h>

#include <string>

namespace nubrel {

void configure_tls_client(boost::asio::ssl::context& context);

// The certificate must name `host` (a name or an address); names also go out as SNI.
bool expect_tls_peer(SSL* ssl, const std::string& host);

}  // namespace nubrel
