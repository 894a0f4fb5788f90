#pragma once

#include <string>

#include "tests/support/temp_dir.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1, made when the
// object is built; the authority's certificate lies in a temporary PEM file that goes with the object.
class TestTls {
 public:
  TestTls();
  ~TestTls();
  TestTls(const TestTls&) = delete;
  TestTls& operator=(const TestTls&) = delete;

  // The authority's certificate, to name as the trusted bundle.
  const std::string& caFile() const { return ca_file_; }
  // Owned here; the server adds its own references.
  X509* serverCertificate() const { return server_cert_; }
  EVP_PKEY* serverKey() const { return server_key_; }

 private:
  TempDir folder_{"test_tls_"};
  std::string ca_file_;
  EVP_PKEY* ca_key_ = nullptr;
  X509* ca_cert_ = nullptr;
  EVP_PKEY* server_key_ = nullptr;
  X509* server_cert_ = nullptr;
};
