#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "exchange/uExchangeMessage.h"

class TTALVEXDB;

// Loading exchange files: every package of an archive is imported in its
// own transaction, so a package either arrives whole or leaves no trace,
// and loading the same file again gives the same stored values.

// Imports one form data package.  False, with the reason in *failure, when
// the text is no package (not XML, document element not "root") or storing
// it failed; then nothing of it is stored and the objects in memory are as
// they were.
bool ImportPackage(TTALVEXDB& store, const QByteArray& raw, QString* failure = nullptr);

// What loading one file did.
struct TImportResult {
  QString FileName;
  QString ArchiveError;                             // the file could not be read as an archive: nothing was imported
  QStringList Imported;                             // entry names, archive order
  std::vector<std::pair<QString, QString>> Failed;  // entry name, reason

  int PackageCount() const { return static_cast<int>(Imported.size() + Failed.size()); }
  bool AllImported() const { return ArchiveError.isEmpty() && Failed.empty() && !Imported.isEmpty(); }
};

// Reads the whole archive first, so a file that is truncated or is no
// archive changes nothing; then imports its packages in archive order.
TImportResult ImportArchive(TTALVEXDB& store, const QString& fileName);

// What the operator is told: "Исмпорт завершен" only when every package
// was imported, otherwise the file, the count and each failure.
TExchangeMessage ImportResultMessage(const TImportResult& result);
