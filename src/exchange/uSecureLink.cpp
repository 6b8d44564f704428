#include "exchange/uSecureLink.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "exchange/uServManager.h"

namespace {
// Runs once the system's authorities are in the store: adds the file's, and
// has the engine check the name in the chain's verification, so that a wrong
// name is reported as such and not as a vague refusal.
CURLcode PrepareVerification(CURL*, void* sslContext, void* data) {
  const auto* link = static_cast<const TSecureLink*>(data);
  auto* context = static_cast<SSL_CTX*>(sslContext);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, link->Host.constData()) != 1)
    X509_VERIFY_PARAM_set1_host(param, link->Host.constData(), 0);
  if (link->CAFile.isEmpty()) return CURLE_OK;
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  return X509_STORE_load_file(store, link->CAFile.constData()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

QString CertificateProblem(long verifyResult, const QString& host) {
  switch (verifyResult) {
    case X509_V_OK:  // curl's own check of the name refused it
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return QStringLiteral("сертификат сервиса выдан на другое имя, не на «%1»").arg(host);
    case X509_V_ERR_CERT_HAS_EXPIRED: return QStringLiteral("срок действия сертификата сервиса истёк");
    case X509_V_ERR_CERT_NOT_YET_VALID: return QStringLiteral("срок действия сертификата сервиса ещё не начался");
    default:
      return QStringLiteral(
          "сертификат сервиса не заверен доверенным центром сертификации (файл центра сертификации можно указать "
          "в настройках соединения)");
  }
}
}  // namespace

void ApplySecureOptions(CURL* handle, const TServiceSettings& settings, const QString& host, TSecureLink& link) {
  // Only the one scheme: a redirect or a mistake can never downgrade to HTTP.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, settings.ServiceSecure ? "https" : "http");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // No store shared between connections: a changed or removed file counts at once.
  curl_easy_setopt(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  link.CAFile = settings.ServiceCAFile.toLocal8Bit();
  link.Host = host.toUtf8();
  if (!settings.ServiceSecure) {
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, static_cast<curl_ssl_ctx_callback>(nullptr));
    return;
  }
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, PrepareVerification);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &link);
}

QString SecureProblemText(CURL* handle, CURLcode code, const TServiceSettings& settings, const QString& host) {
  if (!settings.ServiceSecure) return {};
  QString why;
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verifyResult = X509_V_OK;
      curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      why = CertificateProblem(verifyResult, host);
      break;
    }
    case CURLE_SSL_CACERT_BADFILE:
      why = QStringLiteral("не удаётся прочитать файл центра сертификации «%1»").arg(settings.ServiceCAFile);
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: why = QStringLiteral("сервис не ответил по протоколу HTTPS"); break;
    default: return {};
  }
  return QStringLiteral("Защищённое соединение (HTTPS) с сервисом не установлено, данные не отправлены: ") + why +
         QStringLiteral(".");
}
