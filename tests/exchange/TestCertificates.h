#pragma once
#include <QString>

// Certificates made for one test in folder: an authority and, signed by it,
// server certificates for 127.0.0.1 and localhost (good and expired) and one
// for another host name.  PEM files; each key beside its certificate.
struct TTestCertificates {
  explicit TTestCertificates(const QString& folder);

  QString CaFile;
  QString GoodCert, GoodKey;
  QString ExpiredCert, ExpiredKey;
  QString OtherNameCert, OtherNameKey;
};

// One set made on first use and kept for the whole test run.
const TTestCertificates& SharedTestCertificates();
