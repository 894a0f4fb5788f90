#pragma once

#include <string>

#include "server/protocol/tls_credential.h"
#include "tests/support/temp_dir.h"

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1, made when the
// object is built; the authority's certificate lies in a temporary PEM file that goes with the object.
class TestTls {
 public:
  TestTls();
  TestTls(const TestTls&) = delete;
  TestTls& operator=(const TestTls&) = delete;

  // The authority's certificate, to name as the trusted bundle.
  const std::string& caFile() const { return ca_file_; }
  // The server's certificate and key.
  const TlsCredential& serverCredential() const { return server_; }

 private:
  TempDir folder_{"test_tls_"};
  std::string ca_file_;
  TlsCredential authority_;
  TlsCredential server_;
};
