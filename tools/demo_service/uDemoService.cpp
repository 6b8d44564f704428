/*
 * Serves the demo data service over HTTP, or HTTPS when TLS files are given, with cpp-httplib. GET
 * endpoints answer service and version checks, login, school, class and pupil lists, and form
 * states, all from the fixtures. POST /setrdata accepts a 7z archive of form data packages. Each
 * accepted archive records in StatesHeld, under Mutex, the latest receipt time per process,
 * object, period and form, and is kept in the data folder under a name holding that time and a
 * running number. The constructor registers the kept files again, so states survive a restart, and
 * then sets the routes; Bind must come before Serve.
 */
#include "uDemoService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "catalogue/uStringRoutines.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "exchange_formats/uServiceDocuments.h"
#include "platform/uErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Every answer, errors included, is sent with this content type.
const char* const kXmlType = "text/xml; charset=windows-1251";

// A missing query parameter gives the empty string, which matches no school, class or version.
QString Param(const httplib::Request& req, const char* name) {
  return QString::fromStdString(req.get_param_value(name));
}

std::string RootText(const QString& text) { return ServiceTextAnswer(text).toStdString(); }

// Only the school answer passes a class name; classes and pupils go out without one.
TServiceItem ItemOf(const TDemoObject& object, const QString& className = QString()) {
  return {object.Name, className, object.Attributes};
}

QString FormatUpdate(const QDateTime& when) { return when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

const QString kUploadTimeFormat = QStringLiteral("yyyyMMdd_hhmmss_zzz");

// The time an upload was received, as its file name keeps it ("upload_" +
// time + "_" + number): a restart reports the same update times as before,
// even when the files were copied or touched meanwhile.  Other names: the
// file's time.
QDateTime UploadTime(const QFileInfo& file) {
  // completeBaseName drops ".7z"; the 19 characters after "upload_" are parsed with
  // kUploadTimeFormat, leaving the "_number" tail out.
  const QString name = file.completeBaseName();
  const QString prefix = QStringLiteral("upload_");
  if (name.startsWith(prefix)) {
    QDateTime when = QDateTime::fromString(name.mid(prefix.size(), kUploadTimeFormat.size()), kUploadTimeFormat);
    if (when.isValid()) return when;
  }
  return file.lastModified();
}
}  // namespace

namespace {
// Without TLS a plain server; otherwise an SSLServer loaded from the PEM files, which throws when
// it cannot use them. Both are returned through the base type, so the rest of the service treats
// them alike.
std::unique_ptr<httplib::Server> MakeServer(const TDemoTls& tls) {
  if (!tls.IsOn()) return std::make_unique<httplib::Server>();
  auto server = std::make_unique<httplib::SSLServer>(QFile::encodeName(tls.CertFile).constData(),
                                                     QFile::encodeName(tls.KeyFile).constData());
  if (!server->is_valid())
    throw EAppError(u"cannot use the certificate "_s + tls.CertFile + u" with the key "_s + tls.KeyFile);
  return server;
}
}  // namespace

// Server refers to the object OwnServer holds; the data folder must exist before kept uploads are
// read, and routes are set before Bind or Serve can run.
TDemoService::TDemoService(TDemoFixtures fixtures, const QString& dataFolder, const TDemoTls& tls)
    : Fixtures(std::move(fixtures)), DataFolder(dataFolder), OwnServer(MakeServer(tls)), Server(*OwnServer) {
  if (!QDir().mkpath(DataFolder)) throw EAppError(u"cannot create "_s + DataFolder);
  LoadKeptUploads();
  Route();
}

// Port 0 lets the library pick a free port and returns it; otherwise the result is the given port,
// or -1 when binding fails.
int TDemoService::Bind(const std::string& host, int port) {
  if (port == 0) return Server.bind_to_any_port(host);
  return Server.bind_to_port(host, port) ? port : -1;
}

bool TDemoService::Serve() { return Server.listen_after_bind(); }

void TDemoService::Route() {
  // kWorkers threads answer requests at once, which is why States, Register and Upload take Mutex.
  Server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  Server.set_payload_max_length(kMaxUpload);
  Server.set_read_timeout(kClientTimeOutSeconds, 0);
  Server.set_write_timeout(kClientTimeOutSeconds, 0);
  Server.set_keep_alive_timeout(1);  // idle clients do not hold up a stop for long
  Server.set_tcp_nodelay(true);      // head and body go out at once, no wait for an ACK
  // One service per port: without SO_REUSEPORT a second one fails to bind
  // instead of sharing the port and answering every other request itself.
  Server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // Counts every answered request and, when Verbose, prints method, target and status.
  Server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    ++Requests;
    if (Verbose) std::printf("%s %s -> %d\n", req.method.c_str(), req.target.c_str(), res.status), std::fflush(stdout);
  });
  // Any exception thrown by a handler becomes a plain 500 answer instead of ending the connection
  // unanswered.
  Server.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
    res.status = 500;
    res.set_content("internal error", "text/plain");
  });
  Server.Get("/checkservice",
             [](const httplib::Request&, httplib::Response& res) { res.set_content(RootText(u"OK"_s), kXmlType); });
  // The version parameter must equal one of the accepted strings exactly; anything else is
  // OUTDATED.
  Server.Get("/checkversion", [this](const httplib::Request& req, httplib::Response& res) {
    const bool current = Fixtures.AcceptedVersions.contains(Param(req, "version"));
    res.set_content(RootText(current ? u"OK"_s : u"OUTDATED"_s), kXmlType);
  });
  Server.Get("/trylogin", [this](const httplib::Request& req, httplib::Response& res) {
    const bool ok = SignMatches(Param(req, "object"), Param(req, "sign"));
    res.set_content(RootText(ok ? u"OK"_s : u"DENIED"_s), kXmlType);
  });
  Server.Get("/getschoolinfo", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(SchoolInfo(Param(req, "object"), Param(req, "sign")).toStdString(), kXmlType);
  });
  Server.Get("/getclsslist", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(ClassesList(Param(req, "object")).toStdString(), kXmlType);
  });
  Server.Get("/getstdslist", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(PupilsList(Param(req, "object")).toStdString(), kXmlType);
  });
  Server.Get("/getrdstates", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(States(Param(req, "process"), Param(req, "object"), Param(req, "period")).toStdString(), kXmlType);
  });
  // The content reader hands the body to ReceiveUpload piece by piece instead of it being gathered
  // first.
  Server.Post("/setrdata", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) { ReceiveUpload(req, res, reader); });
}

// The body is read piece by piece so that its size is known however it comes:
// a body over the limit is read to its end but not kept, and answered 413.
void TDemoService::ReceiveUpload(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
  size_t received = 0;
  QByteArray archive;
  bool hasData = false;
  std::string field;
  // With a limit of 100 bytes, chunks of 60 and 60 keep only the first, the total of 120 later
  // gives 413, and once more than 800 bytes arrive reading stops.
  const auto take = [&](const char* data, size_t length) {
    received += length;
    if (received > 8 * kMaxUpload) return false;  // not worth reading to the end: the connection is dropped
    if (received <= kMaxUpload && field == "data") archive.append(data, static_cast<qsizetype>(length));
    return true;
  };
  // For multipart bodies each part's header sets field, so only bytes of the part named "data" are
  // kept and other parts count only towards the size. Other bodies are counted whole but never
  // kept, so they end with 400 unless too large.
  if (req.is_multipart_form_data()) {
    reader(
        [&](const httplib::MultipartFormData& part) {
          field = part.name;
          hasData = hasData || field == "data";
          return true;
        },
        take);
  } else {
    reader(take);
  }
  if (received > kMaxUpload || res.status == 413) {
    res.status = 413;
    res.set_content(RootText(QStringLiteral("upload larger than %1 bytes").arg(kMaxUpload)), kXmlType);
    return;
  }
  if (!hasData) {
    res.status = 400;
    res.set_content(RootText(u"no file part \"data\""_s), kXmlType);
    return;
  }
  // Upload returns the empty string on success and the reason otherwise, answered as 422.
  const QString refused = Upload(archive);
  res.status = refused.isEmpty() ? 200 : 422;
  res.set_content(RootText(refused.isEmpty() ? QStringLiteral("OK") : refused), kXmlType);
}

// The sign must be the hex MD5 of the school's password, in either letter case; an unknown school
// never matches.
bool TDemoService::SignMatches(const QString& school, const QString& sign) const {
  const TDemoSchool* s = Fixtures.FindSchool(school);
  return s && sign.compare(Md5Hex(s->Password), Qt::CaseInsensitive) == 0;
}

QByteArray TDemoService::SchoolInfo(const QString& school, const QString& sign) const {
  // A wrong sign gives an empty item list, not an error status.
  if (!SignMatches(school, sign)) return ServiceItemsAnswer({});
  const TDemoSchool* s = Fixtures.FindSchool(school);
  return ServiceItemsAnswer({ItemOf(*s, s->ClassName)});
}

QByteArray TDemoService::ClassesList(const QString& school) const {
  std::vector<TServiceItem> items;
  if (const TDemoSchool* s = Fixtures.FindSchool(school))
    for (const TDemoClass& c : s->Classes) items.push_back(ItemOf(c));
  return ServiceItemsAnswer(items);
}

// The class is found by name alone, searching every school.
QByteArray TDemoService::PupilsList(const QString& cls) const {
  std::vector<TServiceItem> items;
  if (const TDemoClass* c = Fixtures.FindClass(cls))
    for (const TDemoObject& p : c->Pupils) items.push_back(ItemOf(p));
  return ServiceItemsAnswer(items);
}

// Lists each form held for exactly this process, class and period, marked present with its latest
// update time.
QByteArray TDemoService::States(const QString& process, const QString& cls, const QString& period) {
  std::vector<TFormState> states;
  std::lock_guard<std::mutex> lock(Mutex);
  for (const auto& [key, when] : StatesHeld) {
    const auto& [p, c, d, form] = key;
    if (p == process && c == cls && d == period) states.push_back({form, true, FormatUpdate(when)});
  }
  return FormStatesAnswer(states);
}

// Checks every package of an archive before anything is kept: a readable 7z
// whose entries are all form data packages naming process, form, class and period.
bool TDemoService::Register(const QByteArray& archive, const QDateTime& when, QString* why) {
  // Keys are only collected while reading; nothing is stored unless the whole archive passes.
  std::vector<TStateKey> keys;
  QString error;
  const bool read = ReadExchangeArchive(
      archive,
      [&](const QString& name, const QByteArray& data) {
        const std::optional<TFormDataPackage> p = ReadFormDataPackage(data);
        if (!p || p->ProcessId.isEmpty() || p->FormId.isEmpty() || p->ObjectId.isEmpty() || p->PeriodId.isEmpty()) {
          error = u"entry "_s + name + u" is not a form data package"_s;
          return false;
        }
        // The key order is process, object, period, form, the same order States unpacks.
        keys.emplace_back(p->ProcessId, p->ObjectId, p->PeriodId, p->FormId);
        return true;
      },
      &error, TArchiveLimits{kMaxPackage});
  // A readable archive with no entries is refused; a failed read without its own message is
  // reported as not a 7z archive.
  if (read && error.isEmpty() && keys.empty()) error = QStringLiteral("the archive holds no package");
  if (!read && error.isEmpty()) error = QStringLiteral("not a 7z archive");
  if (!error.isEmpty()) {
    *why = error;
    return false;
  }
  std::lock_guard<std::mutex> lock(Mutex);
  // The later time always wins, so registering an older upload after a newer one never moves a
  // form's time back.
  for (const TStateKey& key : keys) {
    QDateTime& held = StatesHeld[key];
    if (!held.isValid() || held < when) held = when;
  }
  return true;
}

QString TDemoService::Upload(const QByteArray& archive) {
  const QDateTime now = QDateTime::currentDateTime();
  QString why;
  // A refused archive is neither counted nor saved.
  if (!Register(archive, now, &why)) return why;
  int number = 0;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    // The number is taken under the lock, so two uploads in the same millisecond still get
    // different file names.
    number = ++UploadCount;
  }
  const QString name = QStringLiteral("upload_%1_%2.7z").arg(now.toString(kUploadTimeFormat)).arg(number);
  // QSaveFile writes aside and renames on commit, so no partial file appears under the final name;
  // a failure to keep the file is only printed and the upload is still answered OK.
  QSaveFile file(QDir(DataFolder).filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit())
    std::fprintf(stderr, "cannot keep %s\n", qPrintable(name));
  else if (Verbose)
    std::printf("kept %s (%lld bytes)\n", qPrintable(name), static_cast<long long>(archive.size())),
        std::fflush(stdout);
  return QString();
}

// Files come sorted by name, so upload_ files arrive in time order; UploadCount becomes the count
// of all .7z files, skipped ones included, so the next number lands above them.
void TDemoService::LoadKeptUploads() {
  const QFileInfoList files = QDir(DataFolder).entryInfoList({QStringLiteral("*.7z")}, QDir::Files, QDir::Name);
  for (const QFileInfo& info : files) {
    QFile file(info.filePath());
    QString why;
    if (!file.open(QIODevice::ReadOnly) || !Register(file.readAll(), UploadTime(info), &why))
      std::fprintf(stderr, "skipped %s: %s\n", qPrintable(info.fileName()), qPrintable(why));
  }
  UploadCount = static_cast<int>(files.size());
}
