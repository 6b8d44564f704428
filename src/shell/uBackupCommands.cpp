/*
 * Turns the arguments of a windowless backup or restore run into one call on the backup store and
 * one line of output. RunBackupCommand finds the data folder from --dir (or the folder the program
 * would choose by itself) and the file named after --backup or --restore, then calls BackupTo or
 * RestoreIntoDataFolder. Both refuse when the plan's database is not local, and both turn an
 * engine error into the operator's text instead of letting it escape. BackupIntoFolder is the same
 * backup with no file named, used after an interactive session.
 */
#include "shell/uBackupCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/uClock.h"
#include "platform/uDataFolder.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "store/uBackups.h"
#include "store/uNewDataBase.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void Print(FILE* stream, const QString& text) {
  // The newline is added before the text is converted to the local encoding, and the stream is
  // flushed at once, so lines sent to stdout and stderr keep their order even when both are
  // redirected.
  std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

QString SizeText(qint64 bytes) { return QString::number(bytes) + QStringLiteral(" байт"); }

// The engine's refusal told the way the program tells it at start; its own
// words go to the log.
QString FailureText(const TBackupPlan& plan, const EDBError& e) {
  return OperatorText(HeldByAnotherProgram(e) ? LocalOpenError(plan.Database, e) : e, lcShell());
}

QString DataDirOf(const QStringList& arguments) {
  // Only the first "--dir" counts. When it is missing or is the last argument, dir stays empty,
  // and a relative folder is made absolute against the current directory.
  const int at = static_cast<int>(arguments.indexOf(QStringLiteral("--dir")));
  const QString dir = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
  // Without --dir: the folder the program itself would use.
  return ChooseDataFolder(
      {dir.isEmpty() ? dir : QDir(dir).absolutePath(), QCoreApplication::applicationDirPath(), UserDataHome()});
}

// The value after the option, when there is one that is not another option.
QString ValueAfter(const QStringList& arguments, const QString& option) {
  const int at = static_cast<int>(arguments.indexOf(option));
  // Example: for "talvex --backup --dir D" the word after --backup starts with "--", so the answer
  // is empty and the backup goes to the planned folder, not to a file called "--dir".
  if (at < 0 || at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--"))) return {};
  return arguments[at + 1];
}

TBackupOutcome BackupTo(const TBackupPlan& plan, const QString& file) {
  // A database that is not local gets the fixed server text and no attempt.
  if (!plan.Local) return {false, kServerKeepsBackups};
  if (!QFileInfo::exists(plan.Database)) return {false, u"Нет файла базы данных "_s + plan.Database};
  try {
    const QString written =
        file.isEmpty() ? MakePlannedBackup(plan, Clock().Now()) : (WriteBackup(plan.Database, plan.Params, file), file);
    return {true, u"Резервная копия базы данных "_s + plan.Database + u" записана: "_s + written + u" ("_s +
                      SizeText(QFileInfo(written).size()) + u")"_s};
  } catch (const EDBError& e) {
    return {false, u"Резервная копия не сделана: "_s + FailureText(plan, e)};
  }
}
}  // namespace

bool IsBackupCommand(const QStringList& arguments) {
  return arguments.contains(QStringLiteral("--backup")) || arguments.contains(QStringLiteral("--restore"));
}

TBackupOutcome BackupIntoFolder(const QString& dataDir) { return BackupTo(BackupPlanOf(dataDir), QString()); }

TBackupOutcome RestoreIntoDataFolder(const QString& dataDir, const QString& backupFile) {
  const TBackupPlan plan = BackupPlanOf(dataDir);
  if (!plan.Local) return {false, kServerKeepsBackups};
  try {
    const TRestoreResult r = RestoreBackup(backupFile, plan.Database, plan.Params, Clock().Now());
    QString text = u"База данных "_s + plan.Database + u" восстановлена из резервной копии "_s + backupFile +
                   u": версия "_s + r.Found.Version + u", объектов "_s + QString::number(r.Found.Objects) +
                   u", значений "_s + QString::number(r.Found.Values) + u'.';
    // KeptAs is only non-empty when the restore set the previous database file aside instead of
    // overwriting it.
    if (!r.KeptAs.isEmpty()) text += u" Прежний файл сохранён как "_s + r.KeptAs + u'.';
    return {true, text};
  } catch (const EDBError& e) {
    return {false, FailureText(plan, e)};
  }
}

int RunBackupCommand(const QStringList& arguments) {
  const bool backup = arguments.contains(QStringLiteral("--backup"));
  const bool restore = arguments.contains(QStringLiteral("--restore"));
  const QString dataDir = DataDirOf(arguments);
  // Both options together, or neither, is a usage error with exit status 2, checked before any
  // file is touched.
  if (backup == restore) {
    Print(stderr, QStringLiteral("talvex: либо --backup [ФАЙЛ], либо --restore ФАЙЛ"));
    return 2;
  }
  TBackupOutcome outcome;
  if (backup) {
    const QString file = ValueAfter(arguments, QStringLiteral("--backup"));
    // An empty file keeps the planned folder; a named one is made absolute against the current
    // directory first.
    outcome = BackupTo(BackupPlanOf(dataDir), file.isEmpty() ? file : QFileInfo(file).absoluteFilePath());
  } else {
    const QString file = ValueAfter(arguments, QStringLiteral("--restore"));
    if (file.isEmpty()) {
      Print(stderr, QStringLiteral("talvex: --restore ФАЙЛ: не указан файл резервной копии"));
      return 2;
    }
    outcome = RestoreIntoDataFolder(dataDir, QFileInfo(file).absoluteFilePath());
  }
  Print(outcome.Done ? stdout : stderr, outcome.Text);
  return outcome.Done ? 0 : 1;
}
