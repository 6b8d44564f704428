#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "TestSupport.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uWaitCursor.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QString FileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}  // namespace

// A failure a step swallows on purpose leaves a line in the data folder's
// log: its category, what was being done and what failed, whatever was thrown.
TEST(Log, ASwallowedFailureLeavesALineInTheLog) {
  TTempFolder folder;
  ASSERT_TRUE(OpenLogFile(folder.Path()));
  Quietly(lcExchange(), "checking the log", [] { throw EAppError(u"сбой при проверке"_s); });
  Quietly(lcStore(), "checking the log", [] { throw 42; });
  bool ran = false;
  Quietly(lcStore(), "checking the log", [&] { ran = true; });  // nothing to log
  CloseLogFile();
  EXPECT_TRUE(ran);
  const QStringList lines = FileText(folder.File(LogFileName())).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].endsWith(u" warning talvex.exchange: swallowed while checking the log - сбой при проверке"_s))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(u" warning talvex.store: swallowed while checking the log - неизвестная ошибка"_s))
      << lines[1].toStdString();
  EXPECT_EQ(QFileInfo(folder.File(LogFileName())).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
}

// The log never takes more than twice its limit: a full file becomes
// "talvex.log.1" and the newest lines go on in a new one.
TEST(Log, AFullLogIsRotated) {
  TTempFolder folder;
  constexpr qint64 limit = 2000;
  ASSERT_TRUE(OpenLogFile(folder.Path(), limit));
  for (int i = 0; i < 100; ++i)
    qCInfo(lcPlatform).noquote() << u"строка номер "_s + QString::number(i).rightJustified(3, u'0');
  CloseLogFile();
  const QString current = folder.File(LogFileName());
  const QString previous = current + u".1"_s;
  ASSERT_TRUE(QFile::exists(previous));
  EXPECT_LE(QFileInfo(current).size(), limit);
  EXPECT_LE(QFileInfo(previous).size(), limit);
  EXPECT_GT(QFileInfo(previous).size(), limit / 2);
  EXPECT_TRUE(FileText(current).trimmed().endsWith(u"строка номер 099"_s));
  EXPECT_FALSE(FileText(previous).contains(u"строка номер 099"_s));
}

// A log that cannot be written is no failure: the program goes on with the
// console, and a later folder that can be written gets the log.
TEST(Log, AnUnwritableLogIsNoFailure) {
  TTempFolder folder;
  ASSERT_TRUE(QDir().mkpath(folder.File(LogFileName())));  // a folder where the file should be
  EXPECT_FALSE(OpenLogFile(folder.Path()));
  qCWarning(lcPlatform) << "to the console only";
  TTempFolder other;
  EXPECT_TRUE(OpenLogFile(other.Path()));
  qCWarning(lcPlatform) << "into the file";
  CloseLogFile();
  EXPECT_TRUE(FileText(other.File(LogFileName())).contains(u"into the file"_s));
}

// What a dialog shows of a failure is Russian; the technical words go to
// the log only.
TEST(Log, TheOperatorReadsRussianAndTheLogKeepsTheDetail) {
  TTempFolder folder;
  ASSERT_TRUE(OpenLogFile(folder.Path()));
  const EAppError withDetail(u"cannot write /x/y.ini"_s, TForOperator{u"Файл настроек /x/y.ini не записан"_s});
  const std::out_of_range language("vector::_M_range_check");
  const struct {
    const std::exception* Error;
    QString Shown;
  } cases[] = {
      {&withDetail, u"Файл настроек /x/y.ini не записан"_s},
      {&language, u"Непредвиденная ошибка программы. Подробности записаны в журнал talvex.log."_s},
  };
  for (const auto& c : cases) EXPECT_EQ(OperatorText(*c.Error, lcPages()), c.Shown);
  CloseLogFile();
  const QString log = FileText(folder.File(LogFileName()));
  EXPECT_TRUE(log.contains(u"talvex.pages: shown to the operator: cannot write /x/y.ini"_s)) << log.toStdString();
  EXPECT_TRUE(log.contains(u"talvex.pages: shown to the operator: vector::_M_range_check"_s)) << log.toStdString();
}

// The wait cursor goes when the operation ends, also when it throws, and
// guards nest.
TEST(WaitCursor, IsRestoredWhenTheOperationThrows) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  try {
    const TWaitCursor outer;
    {
      const TWaitCursor inner;
      ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    throw EAppError(u"сбой"_s);
  } catch (const EAppError&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
