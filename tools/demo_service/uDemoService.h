#pragma once
#include <httplib.h>

#include <QDateTime>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "uDemoFixtures.h"

// A small stand-in for the central data service: answers the eight requests
// of the workstation from fixture data, keeps every uploaded archive in its
// data folder and reports form states from what it holds.
// A certificate and its key (PEM files); both empty: plain HTTP.
struct TDemoTls {
  QString CertFile;
  QString KeyFile;
  bool IsOn() const { return !CertFile.isEmpty() || !KeyFile.isEmpty(); }
};

class TDemoService {
 public:
  // Reads the archives already kept in dataFolder (creating the folder);
  // serves HTTPS with tls on.  Throws when the certificate or key cannot be used.
  TDemoService(TDemoFixtures fixtures, const QString& dataFolder, const TDemoTls& tls = {});

  // Binds host:port (port 0: any free port); returns the port, or -1.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); returns false when serving failed.
  bool Serve();
  void Stop() { Server.stop(); }
  bool IsRunning() const { return Server.is_running(); }
  // Requests answered so far (a connection refused in its TLS handshake sends none).
  int RequestCount() const { return Requests.load(); }

  bool Verbose = false;                                           // one line per request on standard output
  static constexpr size_t kMaxUpload = size_t{32} * 1024 * 1024;  // larger uploads, sized or chunked, get 413
  // Many clients at once, and none holds a worker long: a client that sends
  // nothing for kClientTimeOutSeconds is dropped, so half-sent requests
  // cannot keep others waiting.
  static constexpr size_t kWorkers = 64;
  static constexpr int kClientTimeOutSeconds = 3;
  static constexpr qint64 kMaxPackage = qint64{8} * 1024 * 1024;  // unpacked, per entry

 private:
  // process, class object, period, form
  using TStateKey = std::tuple<QString, QString, QString, QString>;

  void Route();
  bool SignMatches(const QString& school, const QString& sign) const;
  QByteArray SchoolInfo(const QString& school, const QString& sign) const;
  QByteArray ClassesList(const QString& school) const;
  QByteArray PupilsList(const QString& cls) const;
  QByteArray States(const QString& process, const QString& cls, const QString& period);
  // Empty text when the upload was kept, else the reason it was refused.
  QString Upload(const QByteArray& archive);
  void ReceiveUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
  bool Register(const QByteArray& archive, const QDateTime& when, QString* why);
  void LoadKeptUploads();

  TDemoFixtures Fixtures;
  QString DataFolder;
  std::unique_ptr<httplib::Server> OwnServer;  // plain or TLS
  httplib::Server& Server;
  std::atomic<int> Requests{0};
  std::mutex Mutex;  // guards States and UploadCount
  std::map<TStateKey, QDateTime> StatesHeld;
  int UploadCount = 0;
};
