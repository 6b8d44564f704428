// Every error the program raises is an EAppError whose message can be shown
// to the operator as it stands.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <type_traits>

#include "TestSupport.h"
#include "exchange_formats/uExchangeArchive.h"
#include "grid/uExParser.h"
#include "platform/uErrors.h"
#include "platform/uResources.h"
#include "platform/uXml.h"
#include "store/uIniFile.h"
#include "store/uUDataBase.h"

// The classes the layers define for their own failures belong to the family.
static_assert(std::is_base_of_v<EAppError, EXmlError>);
static_assert(std::is_base_of_v<EAppError, EExEvalError>);
static_assert(std::is_base_of_v<EAppError, EDBError>);
static_assert(std::is_base_of_v<EAppError, EArchiveError>);

TEST(ErrorFamily, FailuresArriveAsApplicationErrorsWithTheirMessage) {
  TTempFolder folder;
  const QString blockedIni = folder.File("blocked.ini");
  QDir().mkpath(blockedIni);  // a folder where the file should go: it cannot be written
  const struct {
    const char* what;
    std::function<void()> fail;
    QString message;  // the whole message, or its start when it ends with "*"
  } cases[] = {
      {"missing resource", [] { LoadTextResource(QStringLiteral("NO_SUCH_RESOURCE")); },
       QStringLiteral("Ресурс не найден: NO_SUCH_RESOURCE")},
      {"malformed XML", [] { TXmlDocument::Parse("<a></b>"); }, QStringLiteral("Ошибка разбора XML (строка 1): *")},
      {"formula on a word",
       [] {
         TExParser parser;
         parser.Parse(QStringLiteral("'abc'*2"))->Value();
       },
       QStringLiteral("not a number: abc")},
      {"settings file that cannot be written",
       [&] {
         TIniFile ini(blockedIni);
         ini.WriteString("Section", "Key", "value");
         ini.UpdateFile();
       },
       "cannot write " + blockedIni},
      {"database error", [] { throw EDBError(QStringLiteral("Ошибка базы данных"), {335544344}); },
       QStringLiteral("Ошибка базы данных")},
  };
  for (const auto& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const EAppError& error) {
      if (c.message.endsWith('*'))
        EXPECT_TRUE(error.Message().startsWith(c.message.chopped(1))) << c.what << ": " << error.Message();
      else
        EXPECT_EQ(error.Message(), c.message) << c.what;
      EXPECT_EQ(ErrorText(error), error.Message()) << c.what;
    } catch (const std::exception& other) {
      ADD_FAILURE() << c.what << ": not an EAppError: " << other.what();
    }
  }
}
