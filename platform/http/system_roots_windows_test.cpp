#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>
// After wincrypt.h, whose clashing names (X509_NAME and others) OpenSSL's headers undo.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/http/detail/system_roots.h"

namespace nubrel::platform::http {
namespace {

// OpenSSL has no system folder on Windows: without the store's roots no public service verifies.
TEST(SystemRootsWindows, EveryRootOfTheSystemStoreVerifiesInTheClientContext) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ASSERT_NE(context, nullptr);
  detail::use_system_roots(context);
  HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
  ASSERT_NE(roots, nullptr);
  int checked = 0;
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(roots, certificate)) != nullptr) {
    const unsigned char* der = certificate->pbCertEncoded;
    X509* root = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
    if (root == nullptr) continue;
    X509_STORE_CTX* verifying = X509_STORE_CTX_new();
    ASSERT_TRUE(X509_STORE_CTX_init(verifying, SSL_CTX_get_cert_store(context), root, nullptr));
    // Expired roots stay in a store for a while; only trust is asked here.
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(verifying), X509_V_FLAG_NO_CHECK_TIME);
    EXPECT_EQ(X509_verify_cert(verifying), 1)
        << X509_verify_cert_error_string(X509_STORE_CTX_get_error(verifying));
    X509_STORE_CTX_free(verifying);
    X509_free(root);
    ++checked;
  }
  CertCloseStore(roots, 0);
  SSL_CTX_free(context);
  EXPECT_GT(checked, 0) << "the system store holds no roots";
}

}  // namespace
}  // namespace nubrel::platform::http
