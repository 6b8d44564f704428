#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "platform/uLog.h"
#include "store/uDefaultDataBase.h"

using namespace Qt::Literals::StringLiterals;

// The database settings are written back when the program lets them go; a
// file that cannot be written must not stop it, and the log of the data
// folder tells what was swallowed.
TEST(FailureLog, AnUnwritableSettingsFileIsSwallowedIntoTheLog) {
  TTempFolder data;
  const QString settings = data.File(u"DBSettings.ini"_s);
  ASSERT_TRUE(QDir().mkpath(settings));  // a folder where the file should go
  ASSERT_TRUE(OpenLogFile(data.Path()));
  {
    TDBParams params(settings);
    params.UseLocal = false;
  }
  CloseLogFile();
  QFile log(data.File(LogFileName()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(
      text.contains(u" warning talvex.store: swallowed while writing a settings file - cannot write "_s + settings))
      << text.toStdString();
}
