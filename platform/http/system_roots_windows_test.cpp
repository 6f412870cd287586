#include <windows.h>
// Needs windows.h first.
#include <wincrypt.h>
// After wincrypt.h, whose clashing names (X509_NAME and others) OpenSSL's headers undo.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/detail/system_roots.h"

namespace nubrel::platform::http {
namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

std::vector<Certificate> system_roots() {
  std::vector<Certificate> roots;
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) return roots;
  PCCERT_CONTEXT entry = nullptr;
  while ((entry = CertEnumCertificatesInStore(store, entry)) != nullptr) {
    const unsigned char* der = entry->pbCertEncoded;
    if (X509* parsed = d2i_X509(nullptr, &der, static_cast<long>(entry->cbCertEncoded))) {
      roots.emplace_back(parsed, X509_free);
    }
  }
  CertCloseStore(store, 0);
  return roots;
}

std::string subject_of(X509* certificate) {
  char text[512];
  X509_NAME_oneline(X509_get_subject_name(certificate), text, sizeof text);
  return text;
}

// OpenSSL has no system folder on Windows: without the store's roots no public service verifies.
TEST(SystemRootsWindows, EveryRootOfTheSystemStoreIsTrustedByTheClientContext) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                            SSL_CTX_free);
  ASSERT_NE(context, nullptr);
  detail::use_system_roots(context.get());
  X509_STORE* trusted = SSL_CTX_get_cert_store(context.get());
  const auto roots = system_roots();
  ASSERT_FALSE(roots.empty()) << "the system store holds no roots";
  std::map<std::string, int> subjects;
  for (const auto& root : roots) ++subjects[subject_of(root.get())];

  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(trusted);
  for (const auto& root : roots) {
    SCOPED_TRACE(subject_of(root.get()));
    std::unique_ptr<X509_OBJECT, decltype(&X509_OBJECT_free)> wanted(X509_OBJECT_new(),
                                                                     X509_OBJECT_free);
    ASSERT_TRUE(X509_OBJECT_set1_X509(wanted.get(), root.get()));
    EXPECT_NE(X509_OBJECT_retrieve_match(objects, wanted.get()), nullptr)
        << "not among the trusted";
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> verifying(X509_STORE_CTX_new(),
                                                                              X509_STORE_CTX_free);
    ASSERT_TRUE(X509_STORE_CTX_init(verifying.get(), trusted, root.get(), nullptr));
    // Expired roots stay in a store for a while; only trust is asked here.
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(verifying.get()),
                                X509_V_FLAG_NO_CHECK_TIME);
    if (X509_verify_cert(verifying.get()) == 1) continue;
    // Of two roots with one subject OpenSSL's chain building may pick the other as the issuer.
    EXPECT_GT(subjects[subject_of(root.get())], 1)
        << X509_verify_cert_error_string(X509_STORE_CTX_get_error(verifying.get()));
  }
}

}  // namespace
}  // namespace nubrel::platform::http
