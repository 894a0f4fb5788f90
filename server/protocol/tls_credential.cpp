/*
 * Builds, loads, saves and inspects an X.509 certificate with its private key through OpenSSL.
 * make_certificate serves both makers: the authority signs itself, and makeServer signs with the
 * authority's key. When making fails, the credential holds a null certificate, which the checks
 * and writers answer with false. Each object owns its two pointers and frees them once, so a move
 * empties its source. Files pass through memory BIOs, with the platform's path functions doing the
 * disk work.
 */
#include "server/protocol/tls_credential.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <utility>

#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

// A peer whose clock runs up to an hour behind still finds a fresh certificate valid.
constexpr long kBackdateSeconds = 3600;
constexpr unsigned kKeyFileMode = 0600;

// `value` is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical; text that does not parse gives false.
bool add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) return false;
  X509_add_ext(cert, extension, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
  return true;
}

bool is_ip_address(const std::string& name) {
  // Sixteen bytes hold either result: IPv4 fills 4 of them, IPv6 all 16.
  unsigned char address[16];
  return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

// "IP:127.0.0.1,DNS:localhost" for the names.
std::string subject_alternative_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    out += (out.empty() ? "" : ",") + std::string(is_ip_address(name) ? "IP:" : "DNS:") + name;
  }
  return out;
}

// A certificate for `key` named `commonName` (the first of `names` for a server), signed by
// `issuerKey` (itself when `issuer` is null), with a random serial.
X509* make_certificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                       const std::vector<std::string>& names, int days) {
  X509* cert = X509_new();
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit (0xF3 becomes 0x73) keeps the serial within 63 bits, so its DER form
  // needs no leading zero byte.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(cert), -kBackdateSeconds);
  // Counted from now, not from the backdated start: 365 days gives 31,536,000 seconds. The cast
  // comes first so that the product is computed as long, not int.
  X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(days) * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // For an authority the signer is the certificate itself, so its subject must be filled in before
  // it is copied as the issuer name.
  X509* signer = issuer ? issuer : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  bool made = true;
  if (issuer) {
    made = add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE") &&
           add_extension(cert, signer, NID_subject_alt_name, subject_alternative_names(names)) &&
           add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
  } else {
    made = add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
           add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers the fields and extensions above; a change
  // after it would make the signature invalid.
  if (!made || X509_sign(cert, issuerKey, EVP_sha256()) == 0) {
    LOG("the certificate for %s could not be made", commonName.c_str());
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

// What a memory BIO holds.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // Copied out because the bytes belong to the BIO and go when the caller frees it.
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

TlsCredential TlsCredential::makeAuthority(const std::string& commonName, int days) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  return TlsCredential(key, key ? make_certificate(commonName, key, nullptr, key, {}, days) : nullptr);
}

TlsCredential TlsCredential::makeServer(const TlsCredential& authority, const std::vector<std::string>& names,
                                        int days) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  // An authority without a certificate or an empty list of names yields a credential with a key
  // but no certificate; the list must also be checked before front().
  X509* cert = key && authority.certificate_ && !names.empty()
                   ? make_certificate(names.front(), key, authority.certificate_, authority.key_, names, days)
                   : nullptr;
  return TlsCredential(key, cert);
}

std::optional<TlsCredential> TlsCredential::readPem(const std::string& certificateFile,
                                                    const std::string& keyFile) {
  std::string certificateText;
  std::string keyText;
  if (!path_read_file(certificateFile, &certificateText) || !path_read_file(keyFile, &keyText))
    return std::nullopt;
  // The BIOs read the strings in place without copying, so both texts must outlive them.
  BIO* certificateBio = BIO_new_mem_buf(certificateText.data(), static_cast<int>(certificateText.size()));
  BIO* keyBio = BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size()));
  X509* cert = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  BIO_free(certificateBio);
  BIO_free(keyBio);
  // Both files may read well and still not belong together, so the key is compared with the
  // certificate. The free functions accept null, so one path covers each case.
  if (!cert || !key || X509_check_private_key(cert, key) != 1) {
    X509_free(cert);
    EVP_PKEY_free(key);
    return std::nullopt;
  }
  return TlsCredential(key, cert);
}

TlsCredential::TlsCredential(TlsCredential&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), certificate_(std::exchange(other.certificate_, nullptr)) {}

TlsCredential& TlsCredential::operator=(TlsCredential&& other) noexcept {
  // Without this test, assigning an object to itself would free both pointers and then keep them.
  if (this != &other) {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
    key_ = std::exchange(other.key_, nullptr);
    certificate_ = std::exchange(other.certificate_, nullptr);
  }
  return *this;
}

TlsCredential::~TlsCredential() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

bool TlsCredential::writeCertificatePem(const std::string& certificateFile, unsigned mode) const {
  if (!certificate_) return false;
  BIO* bio = BIO_new(BIO_s_mem());
  const bool written = PEM_write_bio_X509(bio, certificate_) == 1;
  const std::string text = bio_text(bio);
  BIO_free(bio);
  return written && path_write_file_atomic(certificateFile, text, mode);
}

bool TlsCredential::writePem(const std::string& certificateFile, const std::string& keyFile,
                             unsigned certificateMode) const {
  if (!key_) return false;
  BIO* bio = BIO_new(BIO_s_mem());
  const bool written = PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  const std::string text = bio_text(bio);
  BIO_free(bio);
  // The key goes first, so if it fails the certificate file stays untouched. If only the
  // certificate fails, a new key lies beside the old certificate, and readPem refuses that pair
  // when they do not match.
  return written && path_write_file_atomic(keyFile, text, kKeyFileMode) &&
         writeCertificatePem(certificateFile, certificateMode);
}

bool TlsCredential::validFor(double seconds) const {
  if (!certificate_) return false;
  std::time_t then = std::time(nullptr) + static_cast<std::time_t>(seconds);
  // X509_cmp_time gives 0 on an error, which fails both comparisons. With 12 hours left,
  // validFor(86400) is false; a certificate whose start lies ahead is not valid either.
  return X509_cmp_time(X509_get0_notAfter(certificate_), &then) > 0 &&
         X509_cmp_current_time(X509_get0_notBefore(certificate_)) < 0;
}

bool TlsCredential::names(const std::string& name) const {
  if (!certificate_) return false;
  // The test that chose between "IP:" and "DNS:" when the certificate was made chooses the lookup
  // here, so an address is sought among the IP entries.
  if (is_ip_address(name)) return X509_check_ip_asc(certificate_, name.c_str(), 0) == 1;
  return X509_check_host(certificate_, name.c_str(), name.size(), 0, nullptr) == 1;
}
