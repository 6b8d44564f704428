/*
 * Reads and writes an INI file through SimpleIni while keeping the file's own text encoding. The
 * constructor loads the raw bytes and treats the whole file as windows-1251 when they are not
 * valid UTF-8. Encode and Decode then convert every section, key and value in that encoding.
 * Writes change only the in-memory copy and set Dirty, and UpdateFile saves them.
 */
#include "store/uIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#define SI_NO_CONVERSION   // bytes as stored; the encoding is handled here
#define SI_IMPLEMENTATION  // header-only use of the Debian SimpleIni
#include <SimpleIni.h>

#include "platform/uCodec.h"
#include "platform/uErrors.h"

namespace {
TForOperator NotWritten(const QString& fileName) {
  return {QStringLiteral("Файл настроек ") + fileName + QStringLiteral(" не записан")};
}
}  // namespace

struct TIniFile::TData {
  // SimpleIni runs without UTF-8 mode, repeated keys or multi-line values, and the bytes are kept
  // as read.
  CSimpleIniA Ini{false, false, false};
};

TIniFile::TIniFile(const QString& fileName) : D(std::make_unique<TData>()), Name(fileName) {
  QFile file(fileName);
  // A missing or unreadable file starts with no values, and a later UpdateFile still writes to
  // Name.
  if (!file.open(QIODevice::ReadOnly)) return;  // missing or unreadable: empty
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString asUtf8 = utf8(bytes);
  // A single invalid UTF-8 sequence anywhere in the file switches the whole file to windows-1251.
  Win1251 = utf8.hasError();
  D->Ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TIniFile::~TIniFile() = default;

QByteArray TIniFile::Encode(const QString& text) const { return Win1251 ? Win1251Encode(text) : text.toUtf8(); }

QString TIniFile::Decode(const char* bytes) const {
  return Win1251 ? Win1251Decode(QByteArray(bytes)) : QString::fromUtf8(bytes);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const char* raw = D->Ini.GetValue(Encode(section).constData(), Encode(key).constData(), nullptr);
  if (!raw) return defaultValue;
  QString value = Decode(raw).trimmed();
  // Matching outer quotes are stripped after trimming, so " 'a b' " reads as a b.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  QString text = ReadString(section, key, QString());
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text.startsWith(u'-');
    text.remove(0, 1);
  }
  // For example, "-$1F" is read as negative, base 16 and value 31, which gives -31. "0x" alone
  // keeps base 10 and fails to parse.
  int base = 10;
  if (text.startsWith(u'$')) {
    text.remove(0, 1);
    base = 16;
  } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && text.size() > 2) {
    text.remove(0, 2);
    base = 16;
  }
  // A second sign, nothing left, "-" or a missing key all give the default.
  if (text.isEmpty() || text.front() == u'-' || text.front() == u'+') return defaultValue;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, base);
  if (!ok) return defaultValue;
  const qint64 signedValue = negative ? -value : value;
  // A value outside the int range gives the default instead of wrapping.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return defaultValue;
  return static_cast<int>(signedValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  // Any nonzero integer is true; text such as "true" is not a number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (D->Ini.SetValue(Encode(section).constData(), Encode(key).constData(), Encode(value).constData()) < 0)
    throw EAppError(QStringLiteral("cannot store an INI value"),
                    TForOperator{QStringLiteral("Значение настройки не записано")});
  Dirty = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::UpdateFile() {
  if (!Dirty) return;
  std::string text;
  if (D->Ini.Save(text, false) < 0) throw EAppError(QStringLiteral("cannot format the INI file"), NotWritten(Name));
  QSaveFile file(Name);
  // QSaveFile replaces the file only when commit succeeds, so a failed write leaves the old file
  // and keeps Dirty set.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit())
    throw EAppError(QStringLiteral("cannot write ") + Name, NotWritten(Name));
  Dirty = false;
}
