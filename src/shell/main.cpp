#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <memory>

#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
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
}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (IsBackupCommand(arguments)) {  // no window, no display needed: fit for cron
    QCoreApplication core(argc, argv);
    EndProcessAfterService(RunBackupCommand(core.arguments()));
  }

  TGuardedApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("talvex"));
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
  options.addOptions({dirOption, processOption, yearOption, backupOption, restoreOption});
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

  QString dir = options.isSet(dirOption) ? options.value(dirOption) : QApplication::applicationDirPath();
  QDir().mkpath(dir);
  App().AppDir = QDir(dir).absolutePath() + '/';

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
