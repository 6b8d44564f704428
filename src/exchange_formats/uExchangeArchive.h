#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "platform/uErrors.h"

// The exchange archive: a 7z archive with one form data package per entry,
// built and read in memory.

class EArchiveError : public EAppError {
 public:
  using EAppError::EAppError;
};

// "..\Stream" + n + ".xml"
QString ArchiveEntryName(int n);

// A 7z archive of the packages in the given order, entry n named
// ArchiveEntryName(n).  Throws EArchiveError when compressing fails.
QByteArray BuildExchangeArchive(const std::vector<QByteArray>& packages);

// Called per file entry in archive order; return false to stop reading.
using TArchiveEntryHandler = std::function<bool(const QString& name, const QByteArray& data)>;

// What reading an archive may unpack.  The program writes packages of a few
// hundred kilobytes and at most a school's forms (40 classes x 11 forms,
// some 200 MB) into one file; the limits are far above that and keep the
// memory of a load bounded whatever the file says about itself.
struct TArchiveLimits {
  qint64 MaxEntry = 16LL * 1024 * 1024;    // unpacked bytes of one entry
  qint64 MaxTotal = 1024LL * 1024 * 1024;  // unpacked bytes of all entries
  int MaxEntries = 10000;
};

enum class TArchiveRead {
  Done,        // every entry was handed over (or the handler stopped)
  Unreadable,  // no 7z archive, damaged, or the file cannot be opened
  OverLimit,   // an entry, the whole or the count beyond the limits: the entry was not handed over
};

// Reads the file entries of a 7z archive in archive order, one at a time
// (only the current entry is in memory).  On failure *error says why, in
// Russian; the entries handed over before that stay handed over.
TArchiveRead ReadArchive(const QByteArray& archive, const TArchiveEntryHandler& onEntry, QString* error = nullptr,
                         const TArchiveLimits& limits = {});
TArchiveRead ReadArchiveFile(const QString& fileName, const TArchiveEntryHandler& onEntry, QString* error = nullptr,
                             const TArchiveLimits& limits = {});
// The same, true when every entry was read.
bool ReadExchangeArchive(const QByteArray& archive, const TArchiveEntryHandler& onEntry, QString* error = nullptr,
                         const TArchiveLimits& limits = {});
bool ReadExchangeArchiveFile(const QString& fileName, const TArchiveEntryHandler& onEntry, QString* error = nullptr,
                             const TArchiveLimits& limits = {});
