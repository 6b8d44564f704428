#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "FormsFixture.h"
#include "exchange/uViewPackages.h"
#include "exchange/wExportDataPageFrame.h"
#include "platform/uErrors.h"
#include "store/uExchangePackages.h"

namespace {
// Every form of the grade 2 process as views of a class of 30 pupils, on
// the exchange page as the main window hands them over.
class ExchangePageFormsTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    OpenProcess("p_id2");
    ClassObject = NewClass("cls_5081_2a", 30);
    Page = std::make_unique<TExportDataPageFrame>();
    Page->Store = Store.get();
    Page->RequestManager = &Service;
    for (const auto& item : Processes->CurrentProcess->Forms)
      Page->AddForm(item->Caption, NewViewOf(item.get(), ClassObject), item->Name);
    Page->ShowForms();
    Page->SetContext(ClassObject, Period);
  }
  void TearDown() override {
    Page.reset();
    FormsFixture::TearDown();
  }
  TTALVEX_QBASE* Mathematics() { return Views.at(1).get(); }
  // Enters the number in the first editable cell of the mathematics form
  // (cells are rebuilt by a reload, so it is looked up each time).
  TGridValueCell* EnterValue(double number) {
    for (TGridValueCell* cell : Mathematics()->ValueCells())
      if (cell->CanEdit()) {
        cell->AssignValue(TFormValue::Number(number));
        return cell;
      }
    return nullptr;
  }
  // The value the package carries for a pupil and an indicator.
  static QString Packaged(const QByteArray& package, TDObject* indicator, TDObject* pupil) {
    const std::optional<TFormDataPackage> read = ReadFormDataPackage(BlankSchoolTitle(package));
    if (!read) return "no package";
    for (const TPackageValue& value : read->Values)
      if (value.Indicator == indicator->Name && value.Object == pupil->Name) return value.Value;
    return "none";
  }

  TServiceSettingsScope Settings;
  TRDataManager Service;
  TDObject* ClassObject = nullptr;
  std::unique_ptr<TExportDataPageFrame> Page;
};
}  // namespace

// A view's package holds the values entered; a view that is not on screen
// is brought up to its class first.
TEST_F(ExchangePageFormsTest, PackagesFollowTheViews) {
  TGridValueCell* cell = EnterValue(1);
  ASSERT_NE(cell, nullptr);
  TDObject* pupil = cell->Object;
  TDObject* indicator = cell->Indicator;
  ASSERT_TRUE(Mathematics()->TrySave());
  const TPackageSource source = ViewPackageSource(Mathematics());
  EXPECT_EQ(Packaged(source(), indicator, pupil), "1");

  TDObject* other = NewClass("cls_5081_2b", 3);
  Mathematics()->hide();
  Mathematics()->SetContext(other, Period);
  const std::optional<TFormDataPackage> package = ReadFormDataPackage(BlankSchoolTitle(source()));
  ASSERT_TRUE(package.has_value());
  ASSERT_EQ(package->Objects.size(), 4u);  // the class, then its three pupils
  EXPECT_EQ(package->Objects[0].Name, "cls_5081_2b");
  EXPECT_EQ(package->ObjectId, "cls_5081_2b");
}

// The checked forms sent to the demo service show as loaded with their
// time, exactly those; the saved archive loads back over a changed value and
// gives the sent value again.
TEST_F(ExchangePageFormsTest, CheckedFormsSentSavedAndLoadedBack) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  Service.SetHost("127.0.0.1");
  Service.SetPort(demo.Port);
  TGridValueCell* cell = EnterValue(1);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(Mathematics()->TrySave());
  TDObject* pupil = cell->Object;
  TDObject* indicator = cell->Indicator;

  const QStringList sent = {"talv_01", "talv_02", "talv_07", "talv_09"};
  for (const QString& form : sent) Page->SetChecked(form, true);
  Page->btSendData->click();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
            "Данные успешно отправлены. Для проверки текущего статуса используйте кнопку \"Проверить\".");
  Page->btCheckStatus->click();
  EXPECT_EQ(Recorded.Recorder.Messages.size(), 1u);
  ASSERT_EQ(Page->FormNames().size(), 11);
  for (const QString& form : Page->FormNames()) {
    const TFormServiceState state = Page->FormState(form);
    EXPECT_EQ(state.StateText(), sent.contains(form) ? "Данные загружены" : "Данные не загружены")
        << form.toStdString();
    EXPECT_EQ(state.UpdateTime.isEmpty(), !sent.contains(form)) << form.toStdString();
  }
  // The page as the operator sees it; TALVEX_SHOTS names a folder to keep the picture in.
  Page->resize(1250, 520);
  Page->show();
  const QPixmap picture = Page->grab();
  EXPECT_EQ(picture.size(), Page->size() * picture.devicePixelRatio());
  if (const QString folder = qEnvironmentVariable("TALVEX_SHOTS"); !folder.isEmpty())
    picture.save(QDir(folder).filePath("exchange_page_states.png"));

  TTempFolder files;
  Recorded.Recorder.FileAnswers.push_back(files.Path() + "class.7z");
  Page->btExportData->click();
  int exitCode = -1;
  RunProgram("7zz", {"t", files.Path() + "class.7z"}, &exitCode);
  EXPECT_EQ(exitCode, 0);

  ASSERT_NE(EnterValue(0), nullptr);
  ASSERT_TRUE(Mathematics()->TrySave());
  EXPECT_EQ(Stored(indicator->Name, pupil), "0");
  Recorded.Recorder.Messages.clear();
  Recorded.Recorder.FileAnswers.push_back(files.Path() + "class.7z");
  Page->btImportFile->click();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "Исмпорт завершен");
  EXPECT_EQ(Stored(indicator->Name, pupil), "1");
}
