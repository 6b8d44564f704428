#pragma once
#include <curl/curl.h>

#include <QByteArray>
#include <QString>

struct TServiceSettings;

// What the TLS set-up of each connection reads; kept alive by the client.
struct TSecureLink {
  QByteArray CAFile;  // empty: the system's authorities only
  QByteArray Host;
};

// HTTPS for the service client: the protocol allowed, the certificate and
// the host name always verified, and the operator's own authority added to
// the system's.
void ApplySecureOptions(CURL* handle, const TServiceSettings& settings, const QString& host, TSecureLink& link);

// Why a secure connection to host failed, for the operator; empty when code
// is not a failure of the secure connection (or HTTPS is off).
QString SecureProblemText(CURL* handle, CURLcode code, const TServiceSettings& settings, const QString& host);
