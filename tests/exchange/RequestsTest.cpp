/*
 * Tests TRDataManager, the client of the data service, against local HTTP servers. These are a
 * scripted service that answers every GET and POST with a set status and body, raw servers that
 * stay silent or drop the connection, and a server sending oversized answers. The tests check the
 * URLs and query strings sent, directly and through a proxy. They check how answers become true,
 * false, bytes or "ERROR", the wait cursor around each request, and the multipart upload.
 * Time-outs, answer size limits and proxy settings are covered too, with settings put in place by
 * TServiceSettingsScope before requests are made.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <functional>
#include <mutex>

#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "exchange/uServManager.h"
#include "platform/uXml.h"

namespace {
// What a server saw of one request.
struct TSeen {
  // A proxy sees Target as the full URL, a direct server as path and query only.
  // ProxyAuthorization is empty when the header is absent.
  std::string Method, Target, Path, ProxyAuthorization;
  // Whether the application's override cursor was the wait cursor while the server handled the
  // request, that is, while the client was waiting.
  bool WaitCursor = false;
};

// A service on loopback whose every answer is scripted.
class TScriptedService {
 public:
  // One handler serves every path for both GET and POST. It records the request and answers with
  // the current Status and Body.
  TScriptedService() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      // The cursor is read on the server's thread while the client call is still blocked. This is
      // how the tests see the cursor during a request.
      const QCursor* cursor = QGuiApplication::overrideCursor();
      // Seen and LastRequest are written here on the server thread, while Last and Count read Seen
      // from the test thread under the same mutex.
      std::lock_guard<std::mutex> lock(Mutex);
      Seen.push_back({req.method, req.target, req.path, req.get_header_value("Proxy-Authorization"),
                      cursor && cursor->shape() == Qt::WaitCursor});
      LastRequest = req;
      res.status = Status;
      res.set_content(Body, "text/xml");
    };
    Server.Server.Get(".*", handler);
    Server.Server.Post(".*", handler);
    Server.Start();
  }
  TSeen Last() {
    std::lock_guard<std::mutex> lock(Mutex);
    // Returns a default TSeen with empty strings when nothing has been received.
    return Seen.empty() ? TSeen() : Seen.back();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Seen.size();
  }
  int Port() const { return Server.Port; }

  // Public so each test can change the answer between requests. The default body makes the boolean
  // requests succeed.
  std::string Body = "<root>OK</root>";
  int Status = 200;
  // The whole last request, kept for tests that read its parameters or uploaded files.
  httplib::Request LastRequest;

 private:
  TTestServer Server;
  std::mutex Mutex;
  std::vector<TSeen> Seen;
};

// Settings with only the time-out changed; the timing checks below treat it as milliseconds.
TServiceSettings Timed(int timeOut) {
  TServiceSettings s;
  s.ServiceTimeOut = timeOut;
  return s;
}

// Every request of the manager, each reduced to "did it succeed".
struct TRequestCase {
  const char* Name;
  std::function<bool(TRDataManager&)> Succeeded;
};

// Built once and shared. Each entry calls one request with fixed arguments and maps its outcome to
// a bool: true, a value present, or, for setrdata, any answer other than "ERROR".
const std::vector<TRequestCase>& AllRequests() {
  static const std::vector<TRequestCase> cases = {
      {"checkversion", [](TRDataManager& m) { return m.CheckVersion("April_2018"); }},
      {"checkservice", [](TRDataManager& m) { return m.CheckService(); }},
      {"trylogin", [](TRDataManager& m) { return m.TryLogin("scid_1", "abc"); }},
      {"getschoolinfo", [](TRDataManager& m) { return m.GetSchoolInfo("scid_1", "abc").has_value(); }},
      {"getclsslist", [](TRDataManager& m) { return m.GetClassesList("month_2018_4", "scid_1").has_value(); }},
      {"getstdslist", [](TRDataManager& m) { return m.GetPupilsList("month_2018_4", "cls_1").has_value(); }},
      {"getrdstates", [](TRDataManager& m) { return m.GetStates("p_id1", "month_2018_4", "cls_1").has_value(); }},
      {"setrdata", [](TRDataManager& m) { return m.SendData("7z-bytes") != "ERROR"; }},
  };
  return cases;
}

// Points TMPDIR at a fresh folder for one test.
class TTempDirScope {
 public:
  // The previous value is saved before TMPDIR is pointed at a fresh folder, so the destructor can
  // restore it.
  TTempDirScope() : Old(qgetenv("TMPDIR")) { qputenv("TMPDIR", Folder.Path().toUtf8()); }
  ~TTempDirScope() {
    // An empty saved value is treated as unset, so the variable is removed rather than set to an
    // empty string.
    if (Old.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", Old);
  }
  // Hidden files are listed too, so any temporary file left behind counts.
  QStringList Files() const { return QDir(Folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
  TTempFolder Folder;

 private:
  QByteArray Old;
};
}  // namespace

TEST(RequestUrls, BaseUrlRules) {
  const struct {
    const char* host;
    int port;
    const char* base;
  } cases[] = {{"svc.example", 80, "http://svc.example:80/"},
               {"svc.example", 0, "http://svc.example/"},
               {"svc.example", -3, "http://svc.example/"},
               {"10.1.2.3", 8091, "http://10.1.2.3:8091/"}};
  TRDataManager m;
  for (const auto& c : cases) {
    m.SetHost(c.host);
    m.SetPort(c.port);
    EXPECT_EQ(m.BaseUrl(), QString(c.base)) << c.host << ":" << c.port;
  }
}

// A proxy on loopback receives the full URL of every request, so the exact
// URLs can be seen for a host that does not exist and for port 80.
TEST(RequestUrls, ExactUrlsOfEveryRequest) {
  // The scripted service acts as the proxy: the client sends it the absolute URL, which it records
  // and answers itself, so the host need not exist.
  TScriptedService proxy;
  TServiceSettings s;
  s.ProxyHost = "127.0.0.1";
  s.ProxyPort = proxy.Port();
  TServiceSettingsScope scope(s);
  TRDataManager m;
  m.SetHost("service.test");
  m.SetPort(80);
  // Query parameters follow a fixed order, not the argument order. GetClassesList takes the period
  // first yet sends object before period.
  const struct {
    std::function<void(TRDataManager&)> call;
    const char* url;
  } cases[] = {
      {[](TRDataManager& manager) { manager.CheckVersion("April_2018"); },
       "http://service.test:80/checkversion?version=April_2018"},
      {[](TRDataManager& manager) { manager.CheckService(); }, "http://service.test:80/checkservice"},
      {[](TRDataManager& manager) { manager.TryLogin("scid_123", "0cc175b9c0f1b6a831c399e269772661"); },
       "http://service.test:80/trylogin?object=scid_123&sign=0cc175b9c0f1b6a831c399e269772661"},
      {[](TRDataManager& manager) { manager.GetSchoolInfo("scid_123", "ab12"); },
       "http://service.test:80/getschoolinfo?object=scid_123&sign=ab12"},
      {[](TRDataManager& manager) { manager.GetClassesList("month_2018_4", "scid_123"); },
       "http://service.test:80/getclsslist?object=scid_123&period=month_2018_4"},
      {[](TRDataManager& manager) { manager.GetPupilsList("month_2018_4", "sc_1"); },
       "http://service.test:80/getstdslist?object=sc_1&period=month_2018_4"},
      {[](TRDataManager& manager) { manager.GetStates("p_id1", "month_2018_4", "sc_1"); },
       "http://service.test:80/getrdstates?process=p_id1&object=sc_1&period=month_2018_4"},
      {[](TRDataManager& manager) { manager.SendData("x"); }, "http://service.test:80/setrdata"},
  };
  for (const auto& c : cases) {
    const size_t before = proxy.Count();
    c.call(m);
    EXPECT_EQ(m.LastUrl(), QString(c.url));
    EXPECT_EQ(proxy.Count(), before + 1) << c.url;
    // On the wire the proxy may get the default port left out.
    QString wire = QString::fromStdString(proxy.Last().Target);
    // With the port put back, the wire target must match LastUrl exactly.
    EXPECT_EQ(wire.replace("service.test/", "service.test:80/"), QString(c.url));
  }
  // With port 0, neither LastUrl nor the wire target has a port.
  m.SetPort(0);
  m.CheckService();
  EXPECT_EQ(m.LastUrl(), "http://service.test/checkservice");
  EXPECT_EQ(proxy.Last().Target, "http://service.test/checkservice");
}

// Sent directly to the service, the target is path and query only, and getrdstates goes as a GET
// with process, object and period in that order.
TEST(RequestUrls, QueryOrderOfStatesOnTheWire) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  ASSERT_TRUE(m.GetStates("p_id1", "month_2018_4", "sc_1"));
  EXPECT_EQ(service.Last().Target, "/getrdstates?process=p_id1&object=sc_1&period=month_2018_4");
  EXPECT_EQ(service.Last().Method, "GET");
}

TEST(RequestUrls, ValuesAreUrlEncoded) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  // The space, ampersand and equals sign in the object are percent-encoded, so the text cannot add
  // a second sign parameter. The server decodes object back to the original and sees exactly one
  // sign.
  EXPECT_TRUE(m.TryLogin("scid_1 x&sign=forged", "abc"));
  EXPECT_EQ(service.Last().Target, "/trylogin?object=scid_1%20x%26sign%3Dforged&sign=abc");
  EXPECT_EQ(service.LastRequest.get_param_value("object"), "scid_1 x&sign=forged");
  EXPECT_EQ(service.LastRequest.get_param_value_count("sign"), 1u);
  EXPECT_EQ(service.LastRequest.get_param_value("sign"), "abc");
  // A Cyrillic value survives encoding and decoding unchanged.
  m.GetClassesList("month_2018_4", QStringLiteral("школа"));
  EXPECT_EQ(service.LastRequest.get_param_value("object"), "школа");
}

TEST(Requests, BooleanAnswers) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  const struct {
    const char* body;
    bool ok;       // checkversion and trylogin
    bool service;  // checkservice
  } cases[] = {{"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>OK</root>", true, true},
               {"<root>ok</root>", false, true},
               {"<root>OK </root>", false, true},
               {"<root/>", false, true},
               {"<answer>OK</answer>", false, false}};
  for (const auto& c : cases) {
    service.Body = c.body;
    EXPECT_EQ(m.CheckVersion("April_2018"), c.ok) << c.body;
    EXPECT_EQ(m.TryLogin("scid_1", "s"), c.ok) << c.body;
    EXPECT_EQ(m.CheckService(), c.service) << c.body;
  }
  // A body that is not XML reaches the caller as the parser's error, and the
  // cursor is back to normal.
  service.Body = "<html><body>Service Unavailable";
  // Non-XML and empty bodies throw EXmlError from all three calls rather than returning false. The
  // final check shows the wait cursor was removed even though the calls threw.
  EXPECT_THROW(m.CheckService(), EXmlError);
  EXPECT_THROW(m.CheckVersion("April_2018"), EXmlError);
  EXPECT_THROW(m.TryLogin("scid_1", "s"), EXmlError);
  service.Body = "";
  EXPECT_THROW(m.CheckService(), EXmlError);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// GetSchoolInfo hands back the body as raw bytes, neither parsed nor re-encoded. Plain text, an
// empty body, and 300000 bytes starting with a byte invalid in UTF-8 all come back byte for byte.
TEST(Requests, BodiesAreReturnedWholeAndUnexamined) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  std::string big(300000, 'x');
  big[0] = '\xC0';  // a windows-1251 byte, not UTF-8
  for (const std::string& body : {std::string("not xml at all"), std::string(), big}) {
    service.Body = body;
    const std::optional<QByteArray> answer = m.GetSchoolInfo("scid_1", "s");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray::fromStdString(body));
  }
}

TEST(Requests, WaitCursorDuringEveryRequest) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  // For each request the server saw the wait cursor set, and once the call returned no override
  // cursor remained.
  for (const TRequestCase& c : AllRequests()) {
    EXPECT_TRUE(c.Succeeded(m)) << c.Name;
    EXPECT_TRUE(service.Last().WaitCursor) << c.Name;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.Name;
  }
}

TEST(Requests, UploadIsOneFilePartFromMemory) {
  TScriptedService service;
  TServiceSettingsScope scope;
  // TMPDIR points at an empty folder, so any temporary file written during the upload would be
  // found.
  TTempDirScope temp;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  // The archive bytes include NULs, so the comparison below shows the part content is passed on in
  // full.
  QByteArray archive("7z\xBC\xAF\x27\x1C", 6);
  archive += QByteArray(5000, '\0');
  service.Body = "<html>any page at all</html>";
  // The answer body comes back as it is, whatever it contains.
  EXPECT_EQ(m.SendData(archive), "<html>any page at all</html>");
  const httplib::Request& req = service.LastRequest;
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/setrdata");
  EXPECT_EQ(req.files.size(), 1u);
  ASSERT_TRUE(req.has_file("data"));
  const httplib::MultipartFormData part = req.get_file_value("data");
  EXPECT_EQ(part.filename, "talvtemp.7z");
  EXPECT_EQ(QByteArray::fromStdString(part.content), archive);
  EXPECT_EQ(part.content_type, "application/octet-stream");
  // No file appears in TMPDIR: the upload is built from memory.
  EXPECT_TRUE(temp.Files().isEmpty()) << temp.Files().join(',').toStdString();

  // A 500 status turns the same upload into "ERROR", still leaving no file.
  service.Status = 500;
  EXPECT_EQ(m.SendData(archive), "ERROR");
  EXPECT_TRUE(temp.Files().isEmpty());
}

// Every request against every kind of broken service: false, none or
// "ERROR", within the time-out, and no archive left in the temp folder.
TEST(Requests, TransportFaults) {
  // A short time-out keeps the 32 calls (four faults times eight requests) quick; the bound per
  // call works out to 2 × 200 + 400 = 800 ms.
  const int timeOut = 200;
  TServiceSettingsScope scope(Timed(timeOut));
  TTempDirScope temp;
  TScriptedService failing;
  // The 500 service still sends the success body, so only the status marks the failure.
  failing.Status = 500;
  failing.Body = "<root>OK</root>";
  TRawServer silent(TRawServer::TMode::Silent);
  TRawServer dropping(TRawServer::TMode::DropMidBody);
  const struct {
    const char* name;
    int port;
  } faults[] = {{"no answer", silent.Port},
                {"connection refused", RefusedPort()},
                {"HTTP 500", failing.Port()},
                {"dropped mid-body", dropping.Port}};
  for (const auto& f : faults) {
    // A new manager for each fault, so state left by one fault cannot reach the next.
    TRDataManager m;
    m.SetHost("127.0.0.1");
    m.SetPort(f.port);
    for (const TRequestCase& c : AllRequests()) {
      QElapsedTimer clock;
      clock.start();
      EXPECT_FALSE(c.Succeeded(m)) << f.name << " / " << c.Name;
      // Connecting plus one read, each bounded by the time-out.
      EXPECT_LT(clock.elapsed(), 2 * timeOut + 400) << f.name << " / " << c.Name;
      // Every failed call leaves a non-empty LastError, and the cursor is restored after each.
      EXPECT_FALSE(m.LastError().isEmpty()) << f.name << " / " << c.Name;
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(temp.Files().isEmpty()) << f.name;
  }
}

// Against a server that never answers, CheckService takes at least the time-out and less than
// twice it plus 400 ms. A time-out of 200 gives 200 to 800 ms, and 700 gives 700 to 1800 ms.
TEST(Requests, SilentServiceWaitsForTheTimeOut) {
  TRawServer silent(TRawServer::TMode::Silent);
  for (int timeOut : {200, 700}) {
    TServiceSettingsScope scope(Timed(timeOut));
    TRDataManager m;
    m.SetHost("127.0.0.1");
    m.SetPort(silent.Port);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m.CheckService());
    EXPECT_GE(clock.elapsed(), timeOut);
    EXPECT_LT(clock.elapsed(), 2 * timeOut + 400);
  }
}

// With a time-out of 0 or -5, a live service still answers and a silent one fails after 500 to
// 1400 ms. So a positive default is used in place of the setting.
TEST(Requests, TimeOutOfZeroOrLessFallsBackToTheDefault) {
  TScriptedService service;
  TRawServer silent(TRawServer::TMode::Silent);
  TRDataManager m;
  m.SetHost("127.0.0.1");
  for (int timeOut : {0, -5}) {
    TServiceSettingsScope scope(Timed(timeOut));
    m.SetPort(service.Port());
    EXPECT_TRUE(m.CheckService()) << timeOut;
    m.SetPort(silent.Port);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m.CheckService()) << timeOut;
    EXPECT_GE(clock.elapsed(), 500) << timeOut;
    EXPECT_LT(clock.elapsed(), 1400) << timeOut;
  }
}

// An answer larger than any real one is cut off: the request fails as one
// whose answer is unusable (the service itself still answers "checkservice"),
// whether the answer states its size or comes in chunks.
TEST(Requests, OversizedAnswersAreRefused) {
  // cap is the manager's limit on answer bytes. The server answers with cap, cap + 1 or 8 × cap
  // spaces.
  const qsizetype cap = TRDataManager::kMaxAnswerBytes;
  struct TAnswer {
    qsizetype Size = 0;
    bool Chunked = false;
  };
  std::mutex mutex;
  TAnswer answer;
  TTestServer server;
  // The server thread copies the current answer under the mutex, since the test thread changes it
  // between cases.
  auto handler = [&](const httplib::Request& req, httplib::Response& res) {
    TAnswer a;
    {
      std::lock_guard<std::mutex> lock(mutex);
      a = answer;
    }
    // Only while Size is 0 does checkservice get a small valid answer, which lets the test check
    // reachability after each refused case.
    if (req.path == "/checkservice" && a.Size == 0) return res.set_content("<root/>", "text/xml");
    const std::string filler(1 << 20, ' ');
    // A stated-size answer is one body of Size spaces, with its length known before any byte is
    // sent.
    if (!a.Chunked) return res.set_content(std::string(a.Size, ' '), "text/xml");
    // Each call of the provider writes min(1 MiB, Size - offset) bytes, and the first call at or
    // past Size ends the stream.
    res.set_chunked_content_provider("text/xml", [a, filler](size_t offset, httplib::DataSink& sink) {
      if (offset >= static_cast<size_t>(a.Size)) {
        sink.done();
        return true;
      }
      return sink.write(filler.data(), std::min(filler.size(), static_cast<size_t>(a.Size) - offset));
    });
  };
  server.Server.Get(".*", handler);
  server.Server.Post(".*", handler);
  server.Start();

  // A longer time-out leaves room to transfer answers several times larger than cap.
  TServiceSettingsScope scope(Timed(2000));
  const struct {
    const char* name;
    TAnswer answer;
    bool accepted;
  } cases[] = {{"stated size at the limit", {cap, false}, true},
               {"stated size over the limit", {cap + 1, false}, false},
               {"chunked at the limit", {cap, true}, true},
               {"chunked over the limit", {cap + 1, true}, false},
               {"chunked, far over the limit", {8 * cap, true}, false}};
  // Each case uses a new manager and sends both a GET (GetClassesList) and the POST upload.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(mutex);
      answer = c.answer;
    }
    TRDataManager m;
    m.SetHost("127.0.0.1");
    m.SetPort(server.Port);
    const std::optional<QByteArray> body = m.GetClassesList("month_2018_4", "scid_1");
    const QString sent = m.SendData("7z-bytes");
    // At exactly cap bytes both answers are accepted whole: cap spaces as bytes, and as a string
    // of cap characters.
    if (c.accepted) {
      ASSERT_TRUE(body.has_value());
      EXPECT_EQ(body->size(), cap);
      EXPECT_EQ(sent.size(), cap);
      continue;
    }
    EXPECT_FALSE(body.has_value());
    EXPECT_EQ(sent, "ERROR");
    // A refused answer gives the same LastError whether its size was stated or found while reading
    // chunks.
    EXPECT_EQ(m.LastError(), QString("answer larger than %1 bytes").arg(cap));
    {
      // The answer goes back to size 0, so the next checkservice gets the small valid body.
      std::lock_guard<std::mutex> lock(mutex);
      answer = TAnswer();
    }
    EXPECT_TRUE(m.CheckService()) << "the service is reachable: the answer was the fault";
  }
}

// A failed request leaves nothing behind: the next request on the same manager succeeds.
TEST(Requests, NextRequestWorksAfterAFailure) {
  TScriptedService service;
  TServiceSettingsScope scope;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(service.Port());
  service.Status = 500;
  EXPECT_FALSE(m.CheckService());
  service.Status = 200;
  EXPECT_TRUE(m.CheckService());
}

// The scripted proxy answers itself instead of forwarding. Each call therefore lands on exactly
// one of the two services, and the counts show which.
TEST(Requests, ProxySettingsReachTheClient) {
  TScriptedService proxy;
  TScriptedService direct;
  TRDataManager m;
  m.SetHost("127.0.0.1");
  m.SetPort(direct.Port());
  const struct {
    const char* host;
    const char* user;
    const char* password;
    bool viaProxy;
    std::string authorization;
  } cases[] = {
      {"127.0.0.1", "proxyuser", "p@ss:word", true, "Basic cHJveHl1c2VyOnBAc3M6d29yZA=="},
      {"127.0.0.1", "", "p@ss:word", true, ""},   // no user: no authentication, password unused
      {"", "proxyuser", "p@ss:word", false, ""},  // no host: no proxy at all
  };
  // With a user set, Basic credentials go in Proxy-Authorization even though the password holds
  // ":" and "@". With no user, no header is sent. With no host, the user and password are ignored
  // and the request goes direct.
  for (const auto& c : cases) {
    TServiceSettings s;
    s.ProxyHost = c.host;
    s.ProxyPort = proxy.Port();
    s.ProxyUser = c.user;
    s.ProxyPassword = c.password;
    TServiceSettingsScope scope(s);
    const size_t proxied = proxy.Count();
    const size_t straight = direct.Count();
    EXPECT_TRUE(m.CheckService()) << c.host << c.user;
    EXPECT_EQ(proxy.Count(), proxied + (c.viaProxy ? 1 : 0)) << c.host << c.user;
    EXPECT_EQ(direct.Count(), straight + (c.viaProxy ? 0 : 1)) << c.host << c.user;
    if (c.viaProxy) {
      EXPECT_EQ(proxy.Last().ProxyAuthorization, c.authorization) << c.user;
      // Through the proxy, the target is the absolute URL on the direct service's port.
      EXPECT_EQ(proxy.Last().Target, "http://127.0.0.1:" + std::to_string(direct.Port()) + "/checkservice");
    }
  }
}
