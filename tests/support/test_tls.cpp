/*
 * Builds a short-lived certificate authority and has it sign a certificate for 127.0.0.1.
 */
#include "tests/support/test_tls.h"

#include <gtest/gtest.h>

namespace {

constexpr int kValidDays = 1;

}  // namespace

TestTls::TestTls()
    : ca_file_(folder_.path() + "/ca.pem"),
      authority_(TlsCredential::makeAuthority("Dustrek test authority", kValidDays)),
      server_(TlsCredential::makeServer(authority_, {"127.0.0.1"}, kValidDays)) {
  // Clients need the PEM file to trust the server.
  EXPECT_TRUE(authority_.writeCertificatePem(ca_file_));
  EXPECT_TRUE(server_.certificate() != nullptr);
}
