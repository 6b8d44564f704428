/*
 * Packs data packages into an in-memory 7z archive compressed with LZMA2, and reads 7z archives
 * from memory or from a file. BuildExchangeArchive names its entries by position and throws
 * EArchiveError on any library failure. The readers pass each regular entry's name and unpacked
 * bytes to a handler. They stop with OverLimit once the entry count, an entry's size or the total
 * unpacked size exceeds TArchiveLimits. A broken archive gives Unreadable, with the operator's
 * text in the optional error string.
 */
#include "exchange_formats/uExchangeArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {
// This deleter frees the archive on every way out, including the exceptions that Check throws
// halfway through writing.
struct TArchiveFree {
  void operator()(archive* a) const { archive_free(a); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveFree>;

struct TEntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// This is the write callback; client is the QByteArray given to archive_write_open2. Returning the
// full length tells the library that every byte was taken.
la_ssize_t AppendToBuffer(archive*, void* client, const void* buffer, size_t length) {
  static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
  return static_cast<la_ssize_t>(length);
}

// libarchive's own texts are English; the operator is told in Russian.
void Check(int status, const char* what) {
  // Warnings pass. Only a failed or fatal status throws, and what names the step in the message.
  if (status < ARCHIVE_WARN)
    throw EArchiveError(QStringLiteral("Не удалось запаковать архив: %1").arg(QString::fromUtf8(what)));
}

void AddEntry(archive* a, const QString& name, const QByteArray& data, time_t stamp) {
  std::unique_ptr<archive_entry, TEntryFree> entry(archive_entry_new());
  archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  // The size goes into the header before the data. An empty package gets a header and no data
  // write.
  archive_entry_set_size(entry.get(), data.size());
  archive_entry_set_mtime(entry.get(), stamp, 0);
  Check(archive_write_header(a, entry.get()), "заголовок пакета");
  // A short write counts as fatal.
  if (!data.isEmpty() && archive_write_data(a, data.constData(), static_cast<size_t>(data.size())) != data.size())
    Check(ARCHIVE_FATAL, "данные пакета");
}

TArchiveRead Fail(QString* error, TArchiveRead kind, const QString& text) {
  // The error pointer may be null; the kind is returned either way.
  if (error) *error = text;
  return kind;
}

QString Megabytes(qint64 bytes) {
  constexpr qint64 mb = qint64{1024} * 1024;
  // Whole mebibytes are shown in МБ, anything else in bytes: 16777216 gives "16 МБ" and 1000000
  // gives "1000000 байт".
  if (bytes % mb == 0) return QString::number(bytes / mb) + QStringLiteral(" МБ");
  return QString::number(bytes) + QStringLiteral(" байт");
}

const QString kNotAnArchive = QStringLiteral("оглавление архива не читается");

// Unpacks the current entry into data, within what is left of the limits.
TArchiveRead ReadEntryData(archive* a, const QString& name, QByteArray& data, qint64& total,
                           const TArchiveLimits& limits, QString* error) {
  char buffer[64 * 1024];
  la_ssize_t got = 0;
  while ((got = archive_read_data(a, buffer, sizeof buffer)) > 0) {
    // Both limits are tested before appending, so neither is ever exceeded. With MaxEntry at
    // 1048576, data at 1015808 and a 64 KiB chunk, the sum 1081344 is refused.
    if (data.size() + got > limits.MaxEntry)
      return Fail(error, TArchiveRead::OverLimit,
                  QStringLiteral("пакет %1 после распаковки больше %2").arg(name, Megabytes(limits.MaxEntry)));
    if (total + got > limits.MaxTotal)
      return Fail(error, TArchiveRead::OverLimit,
                  QStringLiteral("архив после распаковки больше %1").arg(Megabytes(limits.MaxTotal)));
    total += got;
    data.append(buffer, got);
  }
  // A negative result is a read error; zero ends the entry normally.
  if (got < 0)
    return Fail(error, TArchiveRead::Unreadable,
                QStringLiteral("пакет %1 не распаковывается: архив поврежден").arg(name));
  return TArchiveRead::Done;
}

TArchiveRead ReadEntries(archive* a, const TArchiveEntryHandler& onEntry, QString* error,
                         const TArchiveLimits& limits) {
  archive_entry* entry = nullptr;
  qint64 total = 0;
  int entries = 0;
  for (;;) {
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) return TArchiveRead::Done;
    // Warnings on a header are tolerated; worse statuses make the whole archive unreadable.
    if (status < ARCHIVE_WARN) return Fail(error, TArchiveRead::Unreadable, kNotAnArchive);
    // Directories and other non-regular entries are skipped and do not count toward MaxEntries.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    // With MaxEntries at 3, the fourth regular entry is refused before any of its data is read.
    if (++entries > limits.MaxEntries)
      return Fail(error, TArchiveRead::OverLimit, QStringLiteral("в архиве больше %1 пакетов").arg(limits.MaxEntries));
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    // A size the entry declares beyond the limit is refused before unpacking.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.MaxEntry)
      return Fail(error, TArchiveRead::OverLimit,
                  QStringLiteral("пакет %1 после распаковки больше %2").arg(name, Megabytes(limits.MaxEntry)));
    QByteArray data;
    const TArchiveRead read = ReadEntryData(a, name, data, total, limits, error);
    if (read != TArchiveRead::Done) return read;
    // A handler returning false stops reading early; the entries left unread still give Done.
    if (!onEntry(name, data)) return TArchiveRead::Done;
  }
}

TArchiveRead Open(archive* /*a*/, int status) {
  // Only ARCHIVE_OK opens the archive; here a warning counts as unreadable, unlike on entry
  // headers.
  return status == ARCHIVE_OK ? TArchiveRead::Done : TArchiveRead::Unreadable;
}
}  // namespace

// The name is built from the position: 0 gives "..\Stream0.xml" and 2 gives "..\Stream2.xml".
QString ArchiveEntryName(int n) { return QStringLiteral("..\\Stream%1.xml").arg(n); }

QByteArray BuildExchangeArchive(const std::vector<QByteArray>& packages) {
  QByteArray out;
  TArchivePtr a(archive_write_new());
  if (!a) Check(ARCHIVE_FATAL, "библиотека архивов недоступна");
  Check(archive_write_set_format_7zip(a.get()), "формат 7z");
  // With zero bytes per block, writes are not padded to a block size, so out receives only the
  // archive's bytes.
  Check(archive_write_set_bytes_per_block(a.get(), 0), "размер блока");
  Check(archive_write_set_format_option(a.get(), "7zip", "compression", "lzma2"), "метод сжатия");
  Check(archive_write_open2(a.get(), &out, nullptr, AppendToBuffer, nullptr, nullptr), "начало архива");
  // All entries share one modification time, taken once.
  const time_t stamp = static_cast<time_t>(QDateTime::currentSecsSinceEpoch());
  for (size_t n = 0; n < packages.size(); ++n)
    AddEntry(a.get(), ArchiveEntryName(static_cast<int>(n)), packages[n], stamp);
  // Closing writes the remaining data; out is complete only after it.
  Check(archive_write_close(a.get()), "конец архива");
  return out;
}

namespace {
using TOpener = std::function<int(archive*)>;

TArchiveRead ReadWith(const TOpener& open, const TArchiveEntryHandler& onEntry, QString* error,
                      const TArchiveLimits& limits) {
  TArchivePtr a(archive_read_new());
  if (!a) return Fail(error, TArchiveRead::Unreadable, QStringLiteral("не удается начать чтение архива"));
  // Only 7z is enabled, so any other format fails at open as unreadable.
  archive_read_support_format_7zip(a.get());
  if (Open(a.get(), open(a.get())) != TArchiveRead::Done) return Fail(error, TArchiveRead::Unreadable, kNotAnArchive);
  return ReadEntries(a.get(), onEntry, error, limits);
}
}  // namespace

TArchiveRead ReadArchive(const QByteArray& archive, const TArchiveEntryHandler& onEntry, QString* error,
                         const TArchiveLimits& limits) {
  return ReadWith(
      [&archive](struct archive* a) {
        return archive_read_open_memory(a, archive.constData(), static_cast<size_t>(archive.size()));
      },
      onEntry, error, limits);
}

TArchiveRead ReadArchiveFile(const QString& fileName, const TArchiveEntryHandler& onEntry, QString* error,
                             const TArchiveLimits& limits) {
  // This is tested first so that a missing or unopenable file gets its own message. The temporary
  // QFile closes again at once.
  if (!QFileInfo(fileName).isFile() || !QFile(fileName).open(QIODevice::ReadOnly))
    return Fail(error, TArchiveRead::Unreadable, QStringLiteral("файл не найден или не открывается"));
  // The name is encoded for the local file system before libarchive opens it.
  const QByteArray path = QFile::encodeName(fileName);
  return ReadWith([&path](archive* a) { return archive_read_open_filename(a, path.constData(), size_t{64} * 1024); },
                  onEntry, error, limits);
}

bool ReadExchangeArchive(const QByteArray& archive, const TArchiveEntryHandler& onEntry, QString* error,
                         const TArchiveLimits& limits) {
  // Both failure kinds become false; only the error text tells them apart.
  return ReadArchive(archive, onEntry, error, limits) == TArchiveRead::Done;
}

bool ReadExchangeArchiveFile(const QString& fileName, const TArchiveEntryHandler& onEntry, QString* error,
                             const TArchiveLimits& limits) {
  return ReadArchiveFile(fileName, onEntry, error, limits) == TArchiveRead::Done;
}
