#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/uAppGlobals.h"
#include "platform/uDataFolder.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "shell/uBackupCommands.h"
#include "shell/uGuardedApplication.h"
#include "shell/uProgramEnd.h"
#include "shell/uQtTexts.h"
#include "shell/uStartupSteps.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "store/uBackups.h"
#include "store/uDBService.h"
#include "store/uIBDataBase.h"

using namespace Qt::Literals::StringLiterals;

namespace {
std::unique_ptr<TMainForm> MainForm;

// Once the windows are gone and the database is no longer in use: the
// restore the operator chose, or else a backup after a session that saved.
void FinishSession(const QString& pendingRestore, int commitsAtStart) {
  if (!pendingRestore.isEmpty()) {
    // In a process of its own: the engine here may still be winding down a
    // backup made in this session, and a restore must not wait on it.
    QProcess restore;
    restore.setProcessChannelMode(QProcess::MergedChannels);
    restore.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--dir"), App().AppDir, QStringLiteral("--restore"), pendingRestore});
    const bool done =
        restore.waitForFinished(-1) && restore.exitStatus() == QProcess::NormalExit && restore.exitCode() == 0;
    Dialogs().Message(QString::fromLocal8Bit(restore.readAll()).trimmed(), QStringLiteral("Резервные копии"),
                      TMsgButtons::Ok, done ? TMsgKind::Information : TMsgKind::Error);
    return;
  }
  if (T_IBDataBase::CommittedUnits == commitsAtStart || !BackupPlanOf(App().AppDir).Local) return;
  const TBackupOutcome outcome = BackupIntoFolder(App().AppDir);
  std::fprintf(outcome.Done ? stdout : stderr, "talvex: %s\n", outcome.Text.toLocal8Bit().constData());
}

// Answered before the application object exists: that needs a display, and
// an administrator asks for the version on a terminal without one.
bool AskedForVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) return true;
  return false;
}

// The embedded engine keeps its lock files in /tmp/firebird unless told
// otherwise; the first operator who starts the program makes that folder his,
// and every other operator of the computer could then not open a database.
void UsePrivateEngineLocks() {
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);  // 0700
  if (!runtime.isEmpty()) qputenv("FIREBIRD_LOCK", QFile::encodeName(runtime + u"/firebird"_s));
}

// The data folder of this run, created when missing; false (and the operator
// told why) when it cannot be had.
bool SetUpDataFolder(const QString& dirOption) {
  try {
    App().AppDir = OpenDataFolder({dirOption, QApplication::applicationDirPath(), UserDataHome()});
  } catch (const EAppError& error) {
    std::fprintf(stderr, "talvex: %s\n", error.what());
    ShowError(OperatorText(error, lcShell()));
    return false;
  }
  App().AdminDir = QStringLiteral("/etc/talvex/");
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (AskedForVersion(argc, argv)) {
    std::printf("talvex %s (%s)\n", TALVEX_VERSION, qPrintable(App().VersionTag));
    return 0;
  }
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (IsBackupCommand(arguments)) {  // no window, no display needed: fit for cron
    QCoreApplication core(argc, argv);
    UsePrivateEngineLocks();  // the same engine locks as the running program's
    EndProcessAfterService(RunBackupCommand(core.arguments()));
  }

  TGuardedApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("talvex"));
  QGuiApplication::setDesktopFileName(QStringLiteral("ru.talvex.talvex"));  // the menu entry and its icon
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ru.talvex.talvex")));
  InstallQtRussianTexts();  // without the file Qt's texts stay English

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Школьное рабочее место: результаты диагностики"));
  options.addHelpOption();
  const QCommandLineOption dirOption(QStringLiteral("dir"),
                                     QStringLiteral("Папка данных программы (база данных и настройки)."),
                                     QStringLiteral("DIR"));
  const QCommandLineOption processOption(
      QStringLiteral("process"), QStringLiteral("Процедура диагностики (p_id1 ...) без окна выбора; вместе с --year."),
      QStringLiteral("ID"));
  const QCommandLineOption yearOption(
      QStringLiteral("year"), QStringLiteral("Первый год учебного года (2017 для 2017/2018)."), QStringLiteral("YEAR"));
  const QCommandLineOption backupOption(
      QStringLiteral("backup"),
      QStringLiteral("Записать резервную копию базы данных (в ФАЙЛ, указанный следом, или в папку backups) и выйти."));
  const QCommandLineOption restoreOption(QStringLiteral("restore"),
                                         QStringLiteral("Восстановить базу данных из резервной копии и выйти."),
                                         QStringLiteral("FILE"));
  const QCommandLineOption versionOption(QStringLiteral("version"),
                                         QStringLiteral("Версия программы (пакета и ПО) и выход."));
  options.addOptions({dirOption, processOption, yearOption, backupOption, restoreOption, versionOption});
  options.process(application);

  std::unique_ptr<TFixedProcessChooser> fixedChoice;
  if (options.isSet(processOption) || options.isSet(yearOption)) {
    bool yearOk = false;
    const QString processId = options.value(processOption);
    const int year = options.value(yearOption).toInt(&yearOk);
    if (processId.isEmpty() || !yearOk || year < 2000 || year > 2029) {
      std::fprintf(stderr, "talvex: --process and --year go together; the year is 2000..2029\n");
      return 2;
    }
    fixedChoice = std::make_unique<TFixedProcessChooser>(processId, year);
  }

  if (!SetUpDataFolder(options.value(dirOption))) return 1;
  // A log that cannot be written leaves the console only; the start goes on.
  OpenLogFile(App().AppDir);
  qCInfo(lcShell).noquote() << "talvex" << TALVEX_VERSION << "started, data folder" << App().AppDir;
  UsePrivateEngineLocks();

  InstallSignalEnd([] { MainForm.reset(); });

  MainForm = std::make_unique<TMainForm>();
  MainForm->SetProcessChooser(fixedChoice.get());
  MainForm->SetLoginStep(LoginWithDialog);
  const bool started = MainForm->Startup();  // a failure is shown; the window then stays without pages
  const int commitsAtStart = T_IBDataBase::CommittedUnits;
  ShowMaximizedFillingScreen(*MainForm);
  if (started) {
    std::printf("talvex: ready\n");
    std::fflush(stdout);
  }
  const int result = application.exec();
  const QString pendingRestore = MainForm->PendingRestore;
  MainForm.reset();
  FinishSession(pendingRestore, commitsAtStart);
  if (DBServiceUsed()) EndProcessAfterService(result);
  return result;
}
