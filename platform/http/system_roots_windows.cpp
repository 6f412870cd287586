#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>
// After wincrypt.h, whose clashing names (X509_NAME and others) OpenSSL's headers undo.
#include <openssl/x509.h>

#include "platform/http/detail/system_roots.h"

namespace nubrel::platform::http::detail {

void use_system_roots(SSL_CTX* context) {
  SSL_CTX_set_default_verify_paths(context);
  HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
  if (roots == nullptr) return;
  X509_STORE* trusted = SSL_CTX_get_cert_store(context);
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(roots, certificate)) != nullptr) {
    const unsigned char* der = certificate->pbCertEncoded;
    X509* parsed = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
    if (parsed == nullptr) continue;
    // One already there (from SSL_CERT_FILE, say) is no failure.
    X509_STORE_add_cert(trusted, parsed);
    X509_free(parsed);
  }
  CertCloseStore(roots, 0);
}

}  // namespace nubrel::platform::http::detail
