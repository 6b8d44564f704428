/*
 * Tests that the exchange client connects over HTTPS only when the service's certificate passes
 * its checks. Each test starts a TRunningDemo, with or without a certificate and key, and installs
 * service settings through a TServiceSettingsScope, mostly built by Secure. It then points a
 * TClientAt manager at the demo's port and checks the call results, the SecureProblem text and the
 * service's request count. The cases are trusted hosts, refused certificates, no fallback between
 * HTTP and HTTPS, tunnelling through a CONNECT proxy, and the TLS options of the standalone demo
 * program.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "catalogue/uStringRoutines.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangeArchive.h"
#include "uDemoService.h"

namespace {
// Settings that ask for HTTPS, checked against caFile. An empty caFile gives no authority file,
// which the refusal cases below rely on.
TServiceSettings Secure(const QString& caFile) {
  TServiceSettings s;
  s.ServiceSecure = true;
  s.ServiceCAFile = caFile;
  s.ServiceTimeOut = 3000;
  return s;
}

// A manager pointed at the loopback port.
struct TClientAt {
  // The host defaults to the loopback address. The host matters because the certificate is matched
  // against the name the client connects to, as the "another host's name" case shows.
  explicit TClientAt(int port, const QString& host = QStringLiteral("127.0.0.1")) {
    Manager.SetHost(host);
    Manager.SetPort(port);
  }
  TRDataManager Manager;
};
}  // namespace

TEST(SecureExchange, HttpsWithTheAuthorityFileReachesTheService) {
  TTempFolder data;
  const TTestCertificates& c = SharedTestCertificates();
  TRunningDemo demo(data.Path(), {c.GoodCert, c.GoodKey});
  TServiceSettingsScope settings(Secure(c.CaFile));
  // Both the numeric address and the name must pass with the same certificate.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    TClientAt client(demo.Port, host);
    EXPECT_TRUE(client.Manager.BaseUrl().startsWith("https://")) << client.Manager.BaseUrl().toStdString();
    EXPECT_TRUE(client.Manager.CheckService()) << client.Manager.LastError().toStdString();
    EXPECT_TRUE(client.Manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
    const std::optional<QByteArray> info = client.Manager.GetSchoolInfo("scid_5081", Md5Hex("kolokol17"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains("scid_5081"));
    EXPECT_TRUE(client.Manager.SecureProblem().isEmpty());
  }
  // Three calls per host (check, login, school info) for two hosts gives six requests.
  EXPECT_EQ(demo.Service.RequestCount(), 6);
}

// Each certificate the client must not trust: refused with its reason, and
// no request reaches the service, not even the upload.
TEST(SecureExchange, BadCertificatesAreRefusedWithTheirReasonAndNothingIsSent) {
  const TTestCertificates& c = SharedTestCertificates();
  struct TCase {
    const char* Name;
    QString Cert, Key, CaFile, Host;
    const char* Reason;
  } cases[] = {
      {"unknown authority", c.GoodCert, c.GoodKey, QString(), "127.0.0.1",
       "сертификат сервиса не заверен доверенным центром сертификации"},
      {"expired", c.ExpiredCert, c.ExpiredKey, c.CaFile, "127.0.0.1", "срок действия сертификата сервиса истёк"},
      {"another host's name", c.OtherNameCert, c.OtherNameKey, c.CaFile, "127.0.0.1",
       "сертификат сервиса выдан на другое имя, не на «127.0.0.1»"},
      {"authority file missing", c.GoodCert, c.GoodKey, c.CaFile + ".missing", "127.0.0.1",
       "не удаётся прочитать файл центра сертификации"},
      {"authority file not a certificate", c.GoodCert, c.GoodKey, c.GoodKey, "127.0.0.1",
       "не удаётся прочитать файл центра сертификации"},
  };
  // Each case gets a fresh data folder and demo, so the request count and the upload folder start
  // empty.
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TTempFolder data;
    TRunningDemo demo(data.Path(), {t.Cert, t.Key});
    // In the "authority file not a certificate" case, the key file is passed as the CA file.
    TServiceSettingsScope settings(Secure(t.CaFile));
    TClientAt client(demo.Port, t.Host);
    EXPECT_FALSE(client.Manager.CheckService());
    EXPECT_TRUE(client.Manager.SecureProblem().startsWith(
        "Защищённое соединение (HTTPS) с сервисом не установлено, данные не отправлены: "))
        << client.Manager.SecureProblem().toStdString();
    EXPECT_TRUE(client.Manager.SecureProblem().contains(QString::fromUtf8(t.Reason)))
        << client.Manager.SecureProblem().toStdString() << " / " << client.Manager.LastError().toStdString();
    // A refused connection makes SendData return the string "ERROR" rather than throwing.
    EXPECT_EQ(client.Manager.SendData(BuildExchangeArchive({})), "ERROR");
    EXPECT_FALSE(client.Manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
    EXPECT_EQ(demo.Service.RequestCount(), 0);
    // No upload_* entry in the service's data folder shows the archive never reached it.
    EXPECT_TRUE(QDir(data.Path()).entryList({"upload_*"}).isEmpty());
  }
}

// HTTPS asked for and a service that speaks plain HTTP: the request fails,
// it is never retried as HTTP.
TEST(SecureExchange, NoFallBackToPlainHttp) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  // HTTPS is asked for, but this demo was started without a certificate, so it answers only plain
  // HTTP.
  TServiceSettingsScope settings(Secure(QString()));
  TClientAt client(demo.Port);
  EXPECT_FALSE(client.Manager.CheckService());
  EXPECT_TRUE(client.Manager.SecureProblem().contains("сервис не ответил по протоколу HTTPS"))
      << client.Manager.SecureProblem().toStdString();
  // LastUrl still starts with https, so no request was repeated over http.
  EXPECT_TRUE(client.Manager.LastUrl().startsWith("https://"));

  // And the other way round: plain HTTP to a TLS service gets nothing, and no
  // secure-connection reason is made up for it.
  const TTestCertificates& c = SharedTestCertificates();
  // The second demo keeps its data in a subfolder of the same temporary folder.
  TRunningDemo secure(data.File("tls"), {c.GoodCert, c.GoodKey});
  // A default-constructed scope gives plain HTTP settings, which are in force until it ends.
  TServiceSettingsScope plain;
  TClientAt http(secure.Port);
  EXPECT_FALSE(http.Manager.CheckService());
  EXPECT_TRUE(http.Manager.SecureProblem().isEmpty());
  // The client never completes a request to the TLS service, so the count stays zero.
  EXPECT_EQ(secure.Service.RequestCount(), 0);
}

TEST(SecureExchange, ThroughAProxyHttpsIsTunnelled) {
  TTempFolder data;
  const TTestCertificates& c = SharedTestCertificates();
  TRunningDemo demo(data.Path(), {c.GoodCert, c.GoodKey});
  TConnectProxy proxy;
  TServiceSettings s = Secure(c.CaFile);
  s.ProxyHost = "127.0.0.1";
  // The proxy is placed on the loopback address at its own port, separate from the demo's.
  s.ProxyPort = proxy.Port;
  TServiceSettingsScope settings(s);
  TClientAt client(demo.Port);
  EXPECT_TRUE(client.Manager.CheckService()) << client.Manager.LastError().toStdString();
  EXPECT_TRUE(client.Manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
  const std::string target = "127.0.0.1:" + std::to_string(demo.Port);
  ASSERT_FALSE(proxy.Requests().empty());
  // Each request seen by the proxy must be the "host:port" target of a tunnel. A forwarded plain
  // request would differ from target.
  for (const std::string& request : proxy.Requests()) EXPECT_EQ(request, target);  // only tunnels
  // Two requests: the check and the login.
  EXPECT_EQ(demo.Service.RequestCount(), 2);

  // The certificate is verified inside the tunnel too.
  TServiceSettingsScope untrusted([&] {
    TServiceSettings u = s;
    u.ServiceCAFile.clear();
    return u;
  }());
  TClientAt refused(demo.Port);
  EXPECT_FALSE(refused.Manager.CheckService());
  EXPECT_TRUE(refused.Manager.SecureProblem().contains("не заверен доверенным центром"));
  // The count is unchanged from before, so the refused client sent nothing through the tunnel.
  EXPECT_EQ(demo.Service.RequestCount(), 2);
}

// The demo service program serves HTTPS with a certificate and its key.
TEST(SecureExchange, DemoServiceProgramServesHttps) {
  TTempFolder data;
  const TTestCertificates& c = SharedTestCertificates();
  // A port with nothing listening on it, taken for the program to listen on.
  const int port = RefusedPort();
  QProcess program;
  // Merged channels let readAll below see the program's startup line, whichever stream it is
  // written to.
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(TALVEX_DEMO_EXE, {"--port", QString::number(port), "--fixtures", TALVEX_DEMO_FIXTURES, "--data",
                                  data.File("service_data"), "--tls-cert", c.GoodCert, "--tls-key", c.GoodKey});
  ASSERT_TRUE(program.waitForStarted(5000));
  TServiceSettingsScope settings(Secure(c.CaFile));
  TClientAt client(port);
  bool up = false;
  // Polls up to 100 times, 50 ms apart (about five seconds), while the program starts listening.
  for (int i = 0; i < 100 && !up; ++i) {
    up = client.Manager.CheckService();
    if (!up) QThread::msleep(50);
  }
  EXPECT_TRUE(up) << client.Manager.LastError().toStdString();
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(5000));
  EXPECT_TRUE(program.readAll().contains("demo service on https://"));

  // Starts at -1, which matches neither expected exit code, so an exit code that was never set
  // fails both checks.
  int code = -1;
  RunProgram(TALVEX_DEMO_EXE, {"--port", QString::number(port), "--tls-cert", c.GoodCert}, &code);
  EXPECT_EQ(code, 2);  // a certificate without its key
  RunProgram(TALVEX_DEMO_EXE,
             {"--port", QString::number(port), "--fixtures", TALVEX_DEMO_FIXTURES, "--data", data.File("d2"),
              "--tls-cert", c.GoodCert, "--tls-key", c.ExpiredKey},
             &code);
  EXPECT_EQ(code, 1);  // a key that is not the certificate's
}
