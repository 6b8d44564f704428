// Peak memory of loading exchange files ("Загрузить"):
//   talvex_bench_load_memory [folder]
// makes three archives in the folder (a temp folder when none is given;
// files already there are reused) and loads each into an empty database of
// the grade 2 process in a child process of its own, printing the child's
// peak resident memory (VmHWM) and time:
//   (a) 40 entries of 60 MB each, highly repetitive (some 350 KB on disk);
//   (b) the largest archive the program writes: 40 classes x 11 forms of
//       35 pupils with a value for every pupil and indicator;
//   (c) the largest file the limits let through: entries just under the
//       entry limit, each just under the item limit.
//   talvex_bench_load_memory --load file   (the child: loads one file)
#include <archive.h>
#include <archive_entry.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchStore.h"
#include "BenchSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uImportChecks.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

namespace {
constexpr int kClasses = 40;
constexpr int kPupils = 35;

// The peak resident memory of this process, in megabytes.
double PeakMb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
  return -1;
}

// One entry's bytes, written in pieces so that the bench never holds a
// whole 60 MB text: piece(n) gives the n-th piece, empty at the end.
using TPieces = std::function<QByteArray(qint64 n)>;

// A 7z archive written entry by entry (LZMA2 at its fastest level).
void WriteArchive(const QString& file, int entries, const std::function<qint64(int)>& size,
                  const std::function<TPieces(int)>& pieces) {
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  archive_write_set_format_7zip(a.get());
  archive_write_set_format_option(a.get(), "7zip", "compression", "lzma2");
  archive_write_set_format_option(a.get(), "7zip", "compression-level", "1");
  archive_write_open_filename(a.get(), QFile::encodeName(file).constData());
  for (int e = 0; e < entries; ++e) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), QStringLiteral("..\\Stream%1.xml").arg(e).toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size(e));
    archive_write_header(a.get(), entry.get());
    const TPieces piece = pieces(e);
    for (qint64 n = 0;; ++n) {
      const QByteArray bytes = piece(n);
      if (bytes.isEmpty()) break;
      archive_write_data(a.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    }
  }
  archive_write_close(a.get());
}

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root pid=\"p_id2\" formid=\"talv_02\" "
    "objectid=\"cls_bench\" periodid=\"month_2018_4\">\n\t<objects>\n\t</objects>\n\t<data>";
const QByteArray kTail = "\n\t</data>\n\t<relations>\n\t</relations>\n</root>";

// A package of `items` data items of the given length each (unknown
// indicators: read, checked and skipped), as pieces of about 1 MB.
TPieces ItemsPackage(qint64 items, int itemLength) {
  const QByteArray prefix = "\n\t\t\t<item i=\"ind_none\" o=\"std_";
  const QByteArray suffix = "\" p=\"month_2018_4\" dk=\"1\" v=\"1\"/>";
  const QByteArray item = prefix + QByteArray(itemLength - prefix.size() - suffix.size(), 'x') + suffix;
  const qint64 perPiece = std::max<qint64>(1, (1 << 20) / item.size());
  const qint64 pieces = (items + perPiece - 1) / perPiece;
  return [=](qint64 n) {
    if (n == 0) return kHead;
    if (n == pieces + 1) return kTail;
    if (n > pieces) return QByteArray();
    return item.repeated(static_cast<qsizetype>(std::min(perPiece, items - (n - 1) * perPiece)));
  };
}

qint64 ItemsPackageSize(qint64 items, int itemLength) { return kHead.size() + items * itemLength + kTail.size(); }

// A value the indicator takes, as the forms write it.
QString AllowedValue(const TDObject& indicator) {
  for (const double value : {1.0, 10.0, 50.0, 12.0})
    if (IndicatorAllows(indicator, value)) return QString::number(value);
  return QStringLiteral("1");
}

// Every form of the process for every class of the school, as the forms
// write them: the class object, its pupils with their fields, a value per
// pupil and indicator of the form (the indicators shared out over the forms).
std::vector<QByteArray> SchoolPackages(const TProcessItem& process, const std::vector<TDObject*>& indicators) {
  std::vector<QByteArray> packages;
  const int forms = static_cast<int>(process.Forms.size());
  for (int c = 0; c < kClasses; ++c) {
    const QString cls = QStringLiteral("cls_bench_%1").arg(c);
    for (int f = 0; f < forms; ++f) {
      TFormDataPackage p{process.Id, process.Forms[f]->Name, cls, "month_2018_4", {}, {}, {}};
      p.Objects.push_back({cls,
                           "objects.EduClass",
                           {{"code", "Код класса", "string", QStringLiteral("2-%1").arg(c), ""},
                            {"caption", "Класс", "string", QStringLiteral("2 «%1»").arg(c), ""},
                            {"school", "Школа", "object:EduObject", "scid_5081", "Школа № 5081"}}});
      for (int i = 1; i <= kPupils; ++i) {
        const QString name = QStringLiteral("std_bench_%1_%2").arg(c).arg(i);
        p.Objects.push_back({name,
                             "objects.EduStudent",
                             {{"idx", "№", "integer", QString::number(i), QString::number(i)},
                              {"caption", "Фамилия, имя", "string", QStringLiteral("Ученик %1").arg(i), ""},
                              {"sex", "Пол", "code:sex", QString::number(1 + i % 2), ""},
                              {"month_of_birth", "Месяц рождения", "code:month", "3", ""},
                              {"year_of_birth", "Год рождения", "integer", "2010", "2010"}}});
        for (size_t k = f; k < indicators.size(); k += forms)
          p.Values.push_back({indicators[k]->Name, name, p.PeriodId, 1, AllowedValue(*indicators[k])});
      }
      p.Relations = FormRelations(p.Objects, "is_student_of");
      packages.push_back(WriteFormDataPackage(p));
    }
  }
  return packages;
}

int LoadChild(const QString& file) {
  TBenchStore target(QStringLiteral("p_id2"), 2017);
  const double before = PeakMb();
  QElapsedTimer timer;
  timer.start();
  const TImportResult result = ImportArchive(*target.Store, file);
  const QString text = ImportResultMessage(result).Text.section('\n', 0, 1).left(160);
  std::printf("peak %.0f MB (%.0f MB before the load), %.1f s: %s\n", PeakMb(), before, timer.nsecsElapsed() / 1e9,
              qPrintable(text.simplified()));
  return 0;
}

void MakeFiles(const QString& folder, QString files[3]) {
  files[0] = folder + "/a_40x60MB.7z";
  files[1] = folder + "/b_school_40x11.7z";
  files[2] = folder + "/c_under_limits.7z";
  if (!QFileInfo::exists(files[0])) {
    const qint64 items = 60LL * 1024 * 1024 / 128;
    WriteArchive(
        files[0], 40, [&](int) { return ItemsPackageSize(items, 128); }, [&](int) { return ItemsPackage(items, 128); });
  }
  if (!QFileInfo::exists(files[1])) {
    TBenchStore source(QStringLiteral("p_id2"), 2017);
    const std::vector<QByteArray> packages =
        SchoolPackages(*source.Processes.CurrentProcess, App().ObjsManager->FindClass("objects.Indicator")->Objects());
    WriteArchive(
        files[1], static_cast<int>(packages.size()), [&](int e) { return packages[e].size(); },
        [&](int e) { return [&packages, e](qint64 n) { return n == 0 ? packages[e] : QByteArray(); }; });
  }
  if (!QFileInfo::exists(files[2])) {
    // 15.9 MB entries of 99,000 items; 63 of them stay under 1 GB.
    const qint64 items = 99000;
    const int length = static_cast<int>((15.9 * 1024 * 1024) / items);
    WriteArchive(
        files[2], 63, [&](int) { return ItemsPackageSize(items, length); },
        [&](int) { return ItemsPackage(items, length); });
  }
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QCoreApplication app(argc, argv);
  if (argc > 2 && QByteArray(argv[1]) == "--load") return LoadChild(QString::fromLocal8Bit(argv[2]));
  QTemporaryDir temp;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
  QString files[3];
  MakeFiles(folder, files);
  const char* titles[3] = {"(a) 40 entries of 60 MB each", "(b) a whole school: 40 classes x 11 forms",
                           "(c) entries just under the limits"};
  std::printf("Peak memory of loading an archive into an empty database (child process, VmHWM; goal < 400 MB)\n");
  for (int i = 0; i < 3; ++i) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--load", files[i]});
    child.waitForFinished(-1);
    std::printf("%s, %lld KB on disk:\n  %s", titles[i], static_cast<long long>(QFileInfo(files[i]).size() / 1024),
                child.readAllStandardOutput().constData());
    if (child.exitCode() != 0 || child.exitStatus() != QProcess::NormalExit)
      std::printf("  child ended with %d: %s\n", child.exitCode(), child.readAllStandardError().left(300).constData());
  }
  return 0;
}
