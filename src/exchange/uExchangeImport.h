#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "exchange/uExchangeMessage.h"
#include "exchange_formats/uExchangeArchive.h"

class TTALVEXDB;

// Loading exchange files: every package of an archive is imported in its
// own transaction, so a package either arrives whole or leaves no trace,
// and loading the same file again gives the same stored values.

// What importing one package left out.
struct TPackageOutcome {
  int RefusedValues = 0;       // numbers outside their indicator's book or range
  QStringList RefusedSamples;  // the first few of them, for the operator
};

// Imports one form data package.  False, with the reason in *failure, when
// the text is no package (not XML, document element not "root", a
// windows-1251 declaration over UTF-8 text), when a name in it is unsound
// (see UnsoundNames) or storing it failed; then nothing of it is stored and
// the objects in memory are as they were.  An object, value or relation
// given twice is taken once; an empty attribute leaves the field as it is.
bool ImportPackage(TTALVEXDB& store, const QByteArray& raw, QString* failure = nullptr,
                   TPackageOutcome* outcome = nullptr);

// What loading one file did.
struct TImportResult {
  QString FileName;
  QString ArchiveError;                             // the file could not be read as an archive: nothing was imported
  QString Refused;                                  // the file was refused whole (a limit, another school): why
  QStringList Imported;                             // entry names, archive order
  std::vector<std::pair<QString, QString>> Failed;  // entry name, reason
  // What the packages were for, when that is not the current process and
  // period: the processes, periods and classes they name, as the operator
  // reads them.
  QStringList OtherProcesses, OtherPeriods, OtherClasses;
  TPackageOutcome Values;

  int PackageCount() const { return static_cast<int>(Imported.size() + Failed.size()); }
  bool AllImported() const {
    return ArchiveError.isEmpty() && Refused.isEmpty() && Failed.empty() && !Imported.isEmpty();
  }
};

// Reads the archive twice, one entry at a time: first to check it whole
// (a file that is truncated, is no archive, is beyond the limits or holds
// another school's data changes nothing), then to import its packages in
// archive order.
TImportResult ImportArchive(TTALVEXDB& store, const QString& fileName, const TArchiveLimits& limits = {});

// What the operator is told: "Исмпорт завершен" when every package was
// imported, followed by what the file brought when it was another process
// or period and by the values left out; otherwise the file, the count and
// each failure, or why the file was refused.
TExchangeMessage ImportResultMessage(const TImportResult& result);
