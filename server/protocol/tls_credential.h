#pragma once

#include <optional>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A private key with the certificate that names it (P-256 keys, SHA-256 signatures), owned here: a
// throw-away authority and the server certificates it signs, for servers that listen on this
// machine and the clients that trust that authority alone.
class TlsCredential {
 public:
  // A self-signed authority named `commonName`, valid from an hour ago for `days` days.
  static TlsCredential makeAuthority(const std::string& commonName, int days);
  // A server certificate signed by `authority` for each of `names` (IP addresses or host names),
  // valid from an hour ago for `days` days.
  static TlsCredential makeServer(const TlsCredential& authority, const std::vector<std::string>& names,
                                  int days);
  // The pair writePem wrote; none when either file is missing or does not read.
  static std::optional<TlsCredential> readPem(const std::string& certificateFile, const std::string& keyFile);

  TlsCredential(TlsCredential&& other) noexcept;
  TlsCredential& operator=(TlsCredential&& other) noexcept;
  TlsCredential(const TlsCredential&) = delete;
  TlsCredential& operator=(const TlsCredential&) = delete;
  ~TlsCredential();

  // Writes the certificate (readable by all unless `certificateMode` says otherwise) and the key
  // (readable by the owner only), each atomically; false when either cannot be written.
  bool writePem(const std::string& certificateFile, const std::string& keyFile,
                unsigned certificateMode = 0644) const;
  bool writeCertificatePem(const std::string& certificateFile, unsigned mode = 0644) const;
  // Whether the certificate is still valid `seconds` from now.
  bool validFor(double seconds) const;
  // Whether the certificate names `name` as one of its addresses or hosts.
  bool names(const std::string& name) const;

  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }

 private:
  TlsCredential(EVP_PKEY* key, X509* certificate) : key_(key), certificate_(certificate) {}

  EVP_PKEY* key_ = nullptr;
  X509* certificate_ = nullptr;
};
