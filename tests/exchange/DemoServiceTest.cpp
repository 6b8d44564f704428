/*
 * End-to-end tests of the demo exchange service. Each fixture test starts a service over a fresh
 * temporary data folder and points a client data manager at its port. The tests cover login and
 * school info, class and pupil lists, uploads whose archives are kept and whose states survive a
 * restart, refusal of malformed or oversized uploads, a second service on a port already in use,
 * slow or idle clients, and the standalone program's flags. The helpers build form packages,
 * stream chunked bodies and hold raw half-sent socket connections.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "catalogue/uStringRoutines.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "exchange_formats/uServiceDocuments.h"
#include "uDemoService.h"

namespace {
// Builds one form package for process p_id1 that holds a class object, one pupil and one value for
// that pupil in the period, with relations derived from the object list. The serialized bytes are
// what an archive carries.
QByteArray PackageFor(const QString& form, const QString& cls, const QString& period) {
  TFormDataPackage p;
  p.ProcessId = "p_id1";
  p.FormId = form;
  p.ObjectId = cls;
  p.PeriodId = period;
  p.Objects.push_back({cls, "objects.EduClass", {}});
  p.Objects.push_back({"std_5081_1a_01", "objects.EduStudent", {}});
  p.Values.push_back({"ind_1", "std_5081_1a_01", period, 1, "3"});
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return WriteFormDataPackage(p);
}

class DemoService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a new service over its own folder, and Manager is pointed at the port the
    // running demo reports.
    Demo = std::make_unique<TRunningDemo>(Data.Path());
    Manager.SetHost("127.0.0.1");
    Manager.SetPort(Demo->Port);
  }
  // Members are destroyed in reverse order, so Demo stops before the temporary folder under it is
  // removed.
  TTempFolder Data;
  TServiceSettingsScope Settings;
  std::unique_ptr<TRunningDemo> Demo;
  TRDataManager Manager;
};
}  // namespace

TEST_F(DemoService, VersionServiceAndLogin) {
  EXPECT_TRUE(Manager.CheckService());
  // Version April_2018 is accepted and March_2016 is refused.
  EXPECT_TRUE(Manager.CheckVersion("April_2018"));
  EXPECT_FALSE(Manager.CheckVersion("March_2016"));
  EXPECT_TRUE(Manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
  EXPECT_FALSE(Manager.TryLogin("scid_5081", Md5Hex("kolokol18")));
  EXPECT_FALSE(Manager.TryLogin("scid_9999", Md5Hex("kolokol17")));
  EXPECT_TRUE(Manager.TryLogin("scid_5082", Md5Hex("")));  // the school without a password

  const std::optional<QByteArray> info = Manager.GetSchoolInfo("scid_5081", Md5Hex("kolokol17"));
  ASSERT_TRUE(info);
  const std::optional<TServiceItem> school = ReadSchoolInfo(*info);
  ASSERT_TRUE(school);
  EXPECT_EQ(school->Name, "scid_5081");
  EXPECT_EQ(school->ClassName, "objects.EduObject");
  EXPECT_EQ(school->Value("caption"), "МБОУ «Школа № 17»");
  // A wrong sign gets no school.
  const std::optional<QByteArray> refused = Manager.GetSchoolInfo("scid_5081", Md5Hex("wrong"));
  // The request itself succeeds even with the wrong sign. The refusal is in the body, which
  // ReadSchoolInfo cannot read as a school.
  ASSERT_TRUE(refused);
  EXPECT_FALSE(ReadSchoolInfo(*refused));
}

TEST_F(DemoService, ClassesAndPupils) {
  const std::optional<QByteArray> body = Manager.GetClassesList("month_2018_4", "scid_5081");
  ASSERT_TRUE(body);
  // Answers carry the windows-1251 prolog.
  EXPECT_TRUE(body->startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
  const TServiceList<TCLSItem> classes = ReadClassesList(*body);
  ASSERT_TRUE(classes.IsRoot);
  QStringList codes;
  for (const TCLSItem& c : classes.Items) {
    codes << c.Code;
    EXPECT_EQ(c.School, "scid_5081");
    EXPECT_FALSE(c.TeacherCode.isEmpty());
  }
  EXPECT_EQ(codes, QStringList({"01А", "01Б", "02А", "03А"}));

  // Five pupils in the first class. Idx and Sex come back as text codes.
  const TServiceList<TTSDItem> pupils = ReadPupilsList(*Manager.GetPupilsList("month_2018_4", classes.Items[0].Name));
  ASSERT_EQ(pupils.Items.size(), 5u);
  EXPECT_EQ(pupils.Items[0].Caption, "Абрамова Полина");
  EXPECT_EQ(pupils.Items[0].Idx, "1");
  EXPECT_EQ(pupils.Items[0].Sex, "1");
  EXPECT_EQ(pupils.Items[1].YearOfBirth, "2010");
  for (const TCLSItem& c : classes.Items)
    EXPECT_GE(ReadPupilsList(*Manager.GetPupilsList("month_2018_4", c.Name)).Items.size(), 5u) << c.Code.toStdString();

  // An unknown school or class gives an empty list, not a failure.
  EXPECT_TRUE(ReadClassesList(*Manager.GetClassesList("month_2018_4", "scid_0000")).Items.empty());
  EXPECT_TRUE(ReadPupilsList(*Manager.GetPupilsList("month_2018_4", "nobody")).Items.empty());
}

TEST_F(DemoService, UploadThenStates) {
  // Before any upload the answer is still a valid root, with no states.
  const TServiceList<TFormState> before = ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a"));
  EXPECT_TRUE(before.IsRoot);
  EXPECT_TRUE(before.Items.empty());

  const QByteArray archive = BuildExchangeArchive(
      {PackageFor("talv_02", "cls_5081_1a", "month_2018_4"), PackageFor("talv_03", "cls_5081_1a", "month_2018_4")});
  // SendData answers "ERROR" on refusal, and any other answer counts as accepted.
  EXPECT_NE(Manager.SendData(archive), "ERROR");

  const TServiceList<TFormState> after = ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a"));
  // The two-package archive gives one state per form.
  ASSERT_EQ(after.Items.size(), 2u);
  EXPECT_EQ(after.Items[0].FormId, "talv_02");
  EXPECT_TRUE(after.Items[0].Loaded);
  EXPECT_FALSE(after.Items[0].UpdateTime.isEmpty());
  EXPECT_EQ(after.Items[1].FormId, "talv_03");
  // Other classes, periods and processes hold nothing.
  EXPECT_TRUE(ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1b")).Items.empty());
  EXPECT_TRUE(ReadFormStates(*Manager.GetStates("p_id1", "month_2017_9", "cls_5081_1a")).Items.empty());
  EXPECT_TRUE(ReadFormStates(*Manager.GetStates("p_id2", "month_2018_4", "cls_5081_1a")).Items.empty());

  // The archive is kept, and a restarted service still knows the states.
  const QStringList kept = QDir(Data.Path()).entryList({"*.7z"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(ReadFileBytes(Data.File(kept[0])), archive);
  // The old service is stopped before the new one starts over the same folder. The new port may
  // differ, hence SetPort.
  Demo.reset();
  Demo = std::make_unique<TRunningDemo>(Data.Path());
  Manager.SetPort(Demo->Port);
  EXPECT_EQ(ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a")).Items.size(), 2u);
}

TEST_F(DemoService, RefusesMalformedUploads) {
  const QByteArray good = BuildExchangeArchive({PackageFor("talv_02", "cls_5081_1a", "month_2018_4")});
  // The refused uploads are: not 7z, empty, truncated, a package without attributes, one good
  // package followed by broken XML, an empty archive, and a package padded with 9 << 20 =
  // 9,437,184 spaces that packs small.
  const QByteArray bad[] = {
      QByteArray("definitely not 7z"),
      QByteArray(),
      good.left(good.size() - 20),
      BuildExchangeArchive({"<root>no attributes</root>"}),
      BuildExchangeArchive({PackageFor("talv_02", "cls_5081_1a", "month_2018_4"), "<<<not xml"}),
      BuildExchangeArchive({}),
      // Small packed, too large unpacked.
      BuildExchangeArchive({PackageFor("talv_02", "cls_5081_1a", "month_2018_4") + QByteArray(9 << 20, ' ')}),
  };
  for (const QByteArray& upload : bad) EXPECT_EQ(Manager.SendData(upload), "ERROR") << upload.size();
  // Nothing is kept and no states appear, not even for the good package in the mixed archive.
  EXPECT_TRUE(QDir(Data.Path()).entryList({"*.7z"}, QDir::Files).isEmpty());
  EXPECT_TRUE(ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a")).Items.empty());

  // Requests the workstation never sends get an error, not a crash.
  httplib::Client raw("127.0.0.1", Demo->Port);
  // A body that is not multipart gets 400, a file under the wrong field name gets 400, an unknown
  // path gets 404 and a state request without parameters gets 200. CheckService afterwards shows
  // the service is still up.
  EXPECT_EQ(raw.Post("/setrdata", "plain body", "text/plain")->status, 400);
  httplib::MultipartFormDataItems wrongField = {{"other", "x", "talvtemp.7z", "application/octet-stream"}};
  EXPECT_EQ(raw.Post("/setrdata", wrongField)->status, 400);
  EXPECT_EQ(raw.Get("/nosuchrequest")->status, 404);
  auto noParams = raw.Get("/getrdstates");
  ASSERT_TRUE(noParams);
  EXPECT_EQ(noParams->status, 200);
  EXPECT_TRUE(Manager.CheckService());
}

namespace {
// Streams a body of the given size in pieces, without stating its length
// (chunked), wrapped as the file part "data" when a boundary is given.
httplib::Result PostChunked(httplib::Client& client, size_t size, const std::string& boundary) {
  // The multipart header is sent before the filler and the closing boundary after it. Both stay
  // empty for a bare body.
  const std::string head = boundary.empty() ? std::string()
                                            : "--" + boundary +
                                                  "\r\nContent-Disposition: form-data; name=\"data\"; "
                                                  "filename=\"talvtemp.7z\"\r\n\r\n";
  const std::string tail = boundary.empty() ? std::string() : "\r\n--" + boundary + "--\r\n";
  // The provider is captured by copy and called again and again, so its progress is kept in shared
  // objects that every copy sees.
  auto sent = std::make_shared<size_t>(0);
  auto headSent = std::make_shared<bool>(false);
  // The filler goes out in 1 MiB pieces, and the last piece is cut to what remains, for example 1
  // byte when size is one past a multiple of 1 << 20.
  const std::string filler(1 << 20, 'x');
  return client.Post(
      "/setrdata",
      [=](size_t, httplib::DataSink& sink) {
        if (!*headSent) {
          *headSent = true;
          // The first call sends only the head, or nothing at all for a bare body.
          return head.empty() || sink.write(head.data(), head.size());
        }
        if (*sent < size) {
          const size_t n = std::min(filler.size(), size - *sent);
          *sent += n;
          return sink.write(filler.data(), n);
        }
        if (!tail.empty()) sink.write(tail.data(), tail.size());
        // Once the body and tail are out, done() ends the chunked stream.
        sink.done();
        return true;
      },
      boundary.empty() ? "application/octet-stream" : "multipart/form-data; boundary=" + boundary);
}

// A loopback connection to the port that has sent `text` and nothing more.
int HalfSentRequest(int port, const std::string& text) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On a failed connect the socket is closed and -1 returned. Otherwise the caller owns the socket
  // and must close it.
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the test process.
  if (!text.empty()) send(s, text.data(), text.size(), MSG_NOSIGNAL);
  return s;
}

// True when the other side closed the connection within the time (whatever
// it answered before).
bool ClosedByPeer(int s, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    pollfd p = {s, POLLIN, 0};
    // poll waits only for the time left, and a time-out or error means not closed. recv returning
    // 0 or less means the peer closed. Data that does arrive is drained and the loop goes on.
    if (poll(&p, 1, static_cast<int>(ms - timer.elapsed())) <= 0) return false;
    char bytes[512];
    if (recv(s, bytes, sizeof bytes, MSG_DONTWAIT) <= 0) return true;
  }
  return false;
}
}  // namespace

// Uploads over the limit are answered 413 and not kept, whether they state
// their size or come in chunks, as a bare body or as the file part.
TEST_F(DemoService, OversizedUploadsAreRefusedWith413) {
  // One byte over the limit.
  const size_t over = TDemoService::kMaxUpload + 1;
  httplib::Client raw("127.0.0.1", Demo->Port);
  // Long time-outs let the client keep streaming up to four times the limit and still read the
  // 413.
  raw.set_read_timeout(30, 0);
  raw.set_write_timeout(30, 0);
  const struct {
    const char* name;
    std::function<httplib::Result()> post;
  } cases[] = {
      {"stated size", [&] { return raw.Post("/setrdata", std::string(over, 'x'), "application/octet-stream"); }},
      {"chunked body", [&] { return PostChunked(raw, over, ""); }},
      {"chunked file part", [&] { return PostChunked(raw, over, "talvexboundary"); }},
      {"chunked file part, four times the limit", [&] { return PostChunked(raw, 4 * over, "talvexboundary"); }},
  };
  for (const auto& c : cases) {
    const httplib::Result result = c.post();
    ASSERT_TRUE(result) << c.name << ": " << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 413) << c.name;
  }
  EXPECT_TRUE(QDir(Data.Path()).entryList({"*.7z"}, QDir::Files).isEmpty());

  // A chunked upload within the limit is taken as any other.
  const QByteArray archive = BuildExchangeArchive({PackageFor("talv_02", "cls_5081_1a", "month_2018_4")});
  httplib::Client client("127.0.0.1", Demo->Port);
  auto sent = std::make_shared<bool>(false);
  // The whole multipart body goes out in one write, and done() follows at once. It is still sent
  // chunked because no length is stated.
  const std::string body =
      "--b0undary\r\nContent-Disposition: form-data; name=\"data\"; filename=\"talvtemp.7z\"\r\n\r\n" +
      archive.toStdString() + "\r\n--b0undary--\r\n";
  const httplib::Result good = client.Post(
      "/setrdata",
      [body, sent](size_t, httplib::DataSink& sink) {
        if (!*sent) sink.write(body.data(), body.size());
        *sent = true;
        sink.done();
        return true;
      },
      "multipart/form-data; boundary=b0undary");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  // One state, for the single form in the accepted upload.
  EXPECT_EQ(ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a")).Items.size(), 1u);
}

// The update time of a form is the time its upload was received, before and
// after a restart, even when the kept files were touched meanwhile.
TEST_F(DemoService, UpdateTimesSurviveARestart) {
  EXPECT_NE(Manager.SendData(BuildExchangeArchive({PackageFor("talv_02", "cls_5081_1a", "month_2018_4")})), "ERROR");
  const auto updateTime = [&] {
    const TServiceList<TFormState> states = ReadFormStates(*Manager.GetStates("p_id1", "month_2018_4", "cls_5081_1a"));
    return states.Items.size() == 1 ? states.Items[0].UpdateTime : QString("no single state");
  };
  const QString before = updateTime();
  ASSERT_FALSE(before.isEmpty());

  const QStringList kept = QDir(Data.Path()).entryList({"*.7z"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  QFile file(Data.File(kept[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // The kept file's modification time is moved three hours ahead, so a time taken from the file on
  // restart would differ from the first answer.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3 * 3600), QFileDevice::FileModificationTime));
  file.close();

  Demo.reset();
  Demo = std::make_unique<TRunningDemo>(Data.Path());
  Manager.SetPort(Demo->Port);
  EXPECT_EQ(updateTime(), before);
}

// A second service on a port already served fails to start, so two
// workstations started one after the other share the first one's service.
TEST_F(DemoService, ASecondServiceCannotTakeAServedPort) {
  TTempFolder otherData;
  TDemoService second(LoadDemoFixtures(TALVEX_DEMO_FIXTURES), otherData.Path());
  // Bind returns -1 on a port that is already served, and the checks that follow show the first
  // service keeps answering.
  EXPECT_EQ(second.Bind("127.0.0.1", Demo->Port), -1);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Manager.CheckService());
}

// Clients that send half a request, or nothing, are dropped after the
// service's client time-out; meanwhile and afterwards others are served.
TEST_F(DemoService, SlowAndIdleClientsDoNotHoldUpOthers) {
  const struct {
    const char* name;
    std::string sent;
    size_t clients;
    int clientTimeOut;  // of the workstation's request, milliseconds
  } cases[] = {
      {"twelve half-sent requests", "GET /checkservice HTTP/1.1\r\nHost: 127.0.0.1\r\n", 12, 1000},
      {"more idle connections than workers", "", TDemoService::kWorkers + 16,
       (TDemoService::kClientTimeOutSeconds + 2) * 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> sockets;
    for (size_t i = 0; i < c.clients; ++i) sockets.push_back(HalfSentRequest(Demo->Port, c.sent));
    // Every connection was accepted.
    ASSERT_EQ(std::count(sockets.begin(), sockets.end(), -1), 0);
    QThread::msleep(200);  // the service has taken them up
    {
      TServiceSettings timed;
      timed.ServiceTimeOut = c.clientTimeOut;
      // The shorter time-out applies only to the two calls inside this block.
      TServiceSettingsScope scope(timed);
      EXPECT_TRUE(Manager.CheckService());
      EXPECT_TRUE(Manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
    }
    for (int s : sockets) {
      // Each held socket must be closed by the service within its client time-out plus five
      // seconds.
      EXPECT_TRUE(ClosedByPeer(s, (TDemoService::kClientTimeOutSeconds + 5) * 1000));
      close(s);
    }
  }
}

// The executable as the run script starts it.
TEST(DemoServiceProgram, StartsWithTheRunScriptFlags) {
  TTempFolder data;
  const int port = RefusedPort();  // free a moment ago
  QProcess program;
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(TALVEX_DEMO_EXE, {"--port", QString::number(port), "--fixtures", TALVEX_DEMO_FIXTURES, "--data",
                                  data.File("service_data")});
  ASSERT_TRUE(program.waitForStarted(5000));
  TServiceSettingsScope settings;
  TRDataManager manager;
  manager.SetHost("127.0.0.1");
  manager.SetPort(port);
  bool up = false;
  // Up to 100 tries, 50 ms apart, about five seconds for the program to start serving.
  for (int i = 0; i < 100 && !up; ++i) {
    up = manager.CheckService();
    if (!up) QThread::msleep(50);
  }
  // On failure the program's merged output is shown.
  EXPECT_TRUE(up) << program.readAll().constData();
  EXPECT_TRUE(manager.TryLogin("scid_5081", Md5Hex("kolokol17")));
  EXPECT_TRUE(QDir(data.File("service_data")).exists());
  program.terminate();  // SIGTERM: the service stops cleanly
  ASSERT_TRUE(program.waitForFinished(5000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  int code = -1;
  // A port that is not a number makes the program exit with 2. A missing fixtures path makes it
  // exit with 1.
  RunProgram(TALVEX_DEMO_EXE, {"--port", "notanumber"}, &code);
  EXPECT_EQ(code, 2);
  RunProgram(TALVEX_DEMO_EXE, {"--port", QString::number(port), "--fixtures", data.File("missing")}, &code);
  EXPECT_EQ(code, 1);
}
