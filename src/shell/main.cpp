#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <memory>

#include "platform/uAppGlobals.h"
#include "shell/uGuardedApplication.h"
#include "shell/uProgramEnd.h"
#include "shell/uQtTexts.h"
#include "shell/uStartupSteps.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"

namespace {
std::unique_ptr<TMainForm> MainForm;
}  // namespace

int main(int argc, char** argv) {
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
  options.addOptions({dirOption, processOption, yearOption});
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
  ShowMaximizedFillingScreen(*MainForm);
  if (started) {
    std::printf("talvex: ready\n");
    std::fflush(stdout);
  }
  const int result = application.exec();
  MainForm.reset();
  return result;
}
