/*
 * Builds a throwaway OpenSSL certificate authority and issues server certificates from it, writing
 * each certificate and each key as its own PEM file in a folder. NewKey makes P-256 EC keys.
 * NewCert fills an X.509 v3 certificate from a TCertProfile and signs it, and AddExtension adds
 * extensions to it. The constructor first makes and writes the self-signed authority, then issues
 * three leaf certificates signed with the authority's key. SharedTestCertificates makes one set,
 * once, inside a static temporary folder. Every failure throws std::runtime_error.
 */
#include "TestCertificates.h"

#include "TestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

namespace {
using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCert = std::unique_ptr<X509, decltype(&X509_free)>;

// Seconds in a day, used to turn profile day counts into X509_gmtime_adj offsets: ToDays 30 gives
// 2592000 seconds after now.
const long kDay = 24 * 60 * 60;

TKey NewKey() {
  // EVP_EC_gen returns null on failure, which is turned into an exception; the unique_ptr frees
  // the key with EVP_PKEY_free.
  TKey key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) throw std::runtime_error("cannot make a key");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  // The context names the issuer and the subject certificate, so values such as "hash" are
  // computed from the subject's public key; NewCert therefore adds extensions only after
  // X509_set_pubkey.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("bad certificate extension");
  // Position -1 appends the extension after those already present.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// NewCert picks its extensions from AltNames: null gives an authority, and anything else is a
// server certificate with those subject alternative names.
struct TCertProfile {
  const char* CommonName;
  const char* AltNames;   // null: an authority
  long FromDays, ToDays;  // validity, in days from now
};

// Signed by issuer (with issuerKey), or by itself when issuer is null.
TCert NewCert(const TCertProfile& profile, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  // A function-static counter shared by every certificate the process makes; the pre-increment
  // means the first serial is 2, then 3, and so on, so no two certificates share one.
  static long serial = 1;
  TCert cert(X509_new(), X509_free);
  // The version field counts from zero, so 2 means X.509 v3, which is required for the extensions
  // added below.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
  // Negative day counts move the date into the past: the expired profile, -30 to -1, is valid from
  // 30 days ago until one day ago.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), profile.FromDays * kDay);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), profile.ToDays * kDay);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  // Length -1 means the name is read up to its terminating NUL, and location -1 appends the entry.
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(profile.CommonName), -1,
                             -1, 0);
  // With no issuer the certificate is self-signed: the issuer name is its own subject, and it is
  // signed with its own key further down.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (profile.AltNames) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_subject_alt_name, profile.AltNames);
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  }
  // X509_sign returns the signature length, or 0 on failure.
  if (X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256()) == 0)
    throw std::runtime_error("cannot sign a certificate");
  return cert;
}

void WritePem(const QString& path, X509* cert, EVP_PKEY* key) {
  // QFile::encodeName converts the path to the local 8-bit file name encoding that fopen expects.
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
  if (!file) throw std::runtime_error("cannot write a certificate file");
  // A non-null cert selects the certificate; otherwise the private key is written without
  // encryption, because the cipher is null.
  const bool ok =
      cert ? PEM_write_X509(file, cert) : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  // The file is closed before the result is checked, so a failed write still releases the handle.
  std::fclose(file);
  if (!ok) throw std::runtime_error("cannot write a certificate file");
}
}  // namespace

TTestCertificates::TTestCertificates(const QString& folder) {
  const QDir dir(folder);
  TKey caKey = NewKey();
  // The authority is valid from one day ago to 30 days ahead and is written as ca.pem.
  TCert ca = NewCert({"TALVEX test authority", nullptr, -1, 30}, caKey.get(), nullptr, nullptr);
  CaFile = dir.filePath("ca.pem");
  WritePem(CaFile, ca.get(), nullptr);
  // Each call makes a fresh key, signs with the authority captured by reference, and writes
  // stem.pem and stem.key.
  const auto issue = [&](const char* stem, const TCertProfile& profile, QString& certFile, QString& keyFile) {
    TKey key = NewKey();
    TCert cert = NewCert(profile, key.get(), ca.get(), caKey.get());
    certFile = dir.filePath(QLatin1String(stem) + ".pem");
    keyFile = dir.filePath(QLatin1String(stem) + ".key");
    WritePem(certFile, cert.get(), nullptr);
    WritePem(keyFile, nullptr, key.get());
  };
  const char* local = "DNS:localhost,IP:127.0.0.1";
  issue("good", {"localhost", local, -1, 30}, GoodCert, GoodKey);
  issue("expired", {"localhost", local, -30, -1}, ExpiredCert, ExpiredKey);
  issue("other", {"service.example", "DNS:service.example", -1, 30}, OtherNameCert, OtherNameKey);
}

// Function-local statics: the folder is built before the certificates because it is declared
// first, both are made on the first call only, and C++ guarantees their initialization runs once.
const TTestCertificates& SharedTestCertificates() {
  static TTempFolder folder;
  static const TTestCertificates certificates(folder.Path());
  return certificates;
}
