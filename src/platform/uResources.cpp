/*
 * Looks up text files built into the Qt resource tree under ":/text" by name, ignoring case,
 * through an index built on first use. LoadTextResource returns the raw bytes cut at the first
 * zero byte, and LoadTextResourceString decodes them from windows-1251.
 */
#include "platform/uResources.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include "platform/uCodec.h"
#include "platform/uErrors.h"

using namespace Qt::Literals::StringLiterals;

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at file level; it
// registers the resource so the index can list it.
static void InitTextResources() { Q_INIT_RESOURCE(talvex_text); }

namespace {

const QLatin1StringView kResourceRoot(":/text");

// Upper-cased name -> path in the Qt resource tree, built once.
const QHash<QString, QString>& ResourceIndex() {
  // Built once. Keys are upper-cased, so "Report.txt" and "REPORT.TXT" find the same entry; of two
  // files differing only in case, the one listed later wins.
  static const QHash<QString, QString> index = [] {
    InitTextResources();
    QHash<QString, QString> map;
    const QDir root(kResourceRoot);
    for (const QString& entry : root.entryList(QDir::Files)) map.insert(entry.toUpper(), root.filePath(entry));
    return map;
  }();
  return index;
}

}  // namespace

bool HasTextResource(const QString& name) { return ResourceIndex().contains(name.toUpper()); }

QStringList TextResourceNames() {
  QStringList names;
  for (const QString& path : ResourceIndex()) names << QFileInfo(path).fileName();
  names.sort();
  return names;
}

QByteArray LoadTextResource(const QString& name) {
  const auto it = ResourceIndex().constFind(name.toUpper());
  if (it == ResourceIndex().constEnd()) throw EAppError(u"Ресурс не найден: "_s + name);
  QFile file(*it);
  if (!file.open(QIODevice::ReadOnly)) throw EAppError(u"Не удалось прочитать ресурс: "_s + name);
  QByteArray bytes = file.readAll();
  // Cut at the first zero byte, so a resource padded with zeros gives only its text.
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return bytes;
}

QString LoadTextResourceString(const QString& name) { return Win1251Decode(LoadTextResource(name)); }

// Backslashes and dots both become underscores: "doc\a.txt" gives "doc_a_txt".
QString ResourceNameOf(const QString& path) {
  QString name = path;
  name.replace(u'\\', u'_');
  name.replace(u'.', u'_');
  return name;
}
