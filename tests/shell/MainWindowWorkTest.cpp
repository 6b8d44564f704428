// The main window at work on a real database, logged in without the
// service: keys reach only the page that is shown, and closing the window
// asks about unsaved values before it goes, with a way back to work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange/wSchoolProgressForm.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "grid/uVDrawGrid.h"
#include "grid/wGridFrame.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "shell/wMainForm.h"
#include "store/uTALVEXDB.h"

namespace {
const char* const kMaths = "talv_02";
const char* const kTask = "ind_talvo_2.2.1.";
const char* const kParents = "talv_08";  // entered through an input card
const QString kUnsavedMaths =
    QStringLiteral("В форме 'Математика'имеются несохраненные данные.\nВыполнить их сохранение?");

class MainWindowWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.Path();
    Form = std::make_unique<TMainForm>();
    Form->SetProcessChooser(&Chooser);
    // The school as a login leaves it: known, current, its class and pupils stored.
    Form->SetLoginStep([this](TMainForm& form) {
      TObjsManager* objects = App().ObjsManager;
      TTALVEXDB* store = App().Store;
      TDObject* school = objects->FindClass("objects.EduObject")->NewObject("scid_0101");
      school->FieldByName("code")->SetValue("0101");
      school->FieldByName("caption")->SetValue("Школа 1");
      school->Store();
      school->SetModified(false);
      Class = objects->FindClass("objects.EduClass")->NewObject("cls_01a");
      Class->FieldByName("code")->SetValue("01А");
      Class->FieldByName("caption")->SetValue("1 «А» класс");
      Class->Store();
      Class->SetModified(false);
      store->AddRelation("is_class_of", Class, school, store->SchoolYearStart);
      for (int i = 1; i <= 3; ++i) {
        TDObject* pupil = objects->FindClass("objects.EduStudent")->NewObject(QString("std_%1").arg(i));
        pupil->FieldByName("idx")->SetValue(i);
        pupil->FieldByName("caption")->SetValue(QString("Ученик %1").arg(i));
        pupil->Store();
        pupil->SetModified(false);
        store->AddRelation("is_student_of", pupil, Class, store->SchoolYearStart);
      }
      App().CurrentSchool = school;
      form.CreatePages();
      form.tabsMain->setCurrentIndex(1);
    });
    ASSERT_TRUE(Form->Startup());
    Form->resize(1280, 800);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QApplication::processEvents();  // the deferred login
    ASSERT_TRUE(Form->ResultsPage);
    Results()->ClassTree->SelectClass(Class);
    ASSERT_EQ(Results()->CurrentClass, Class);
  }
  void TearDown() override {
    Dialogs.Recorder.Answers.clear();
    Form.reset();
    ResetAppGlobals();
  }

  TResultsPageFrame* Results() { return Form->ResultsPage.get(); }
  TTALVEX_QBASE* ShowForm(const char* name) {
    for (int tab = 0; tab < Results()->tabsMain->count(); ++tab)
      if (Results()->ViewOfTab(tab)->objectName() == name) {
        Results()->tabsMain->setCurrentIndex(tab);
        return Results()->ViewOfTab(tab);
      }
    return nullptr;
  }
  static TGridValueCell* MathsCell(TTALVEX_QBASE* maths, int pupil) {
    return maths->ValueCellAt(maths->PupilRows().at(pupil), maths->ColumnByName(kTask)->Item);
  }
  // Every write of a value is refused by the database from now on.
  void RefuseValueWrites() {
    TTALVEXDB* store = App().Store;
    store->UpdateSQL("CREATE EXCEPTION E_REFUSED 'refused by the test'");
    store->UpdateSQL(
        "CREATE TRIGGER T_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
        "EXCEPTION E_REFUSED; END");
    store->CloseUpdate();
  }
  // The current stored value, or "none".
  static QString Stored(const char* indicator, const TDObject* object) {
    TTALVEXDB* store = App().Store;
    store->CloseQuery();
    const TDObject* ind = App().ObjsManager->FindObjectByName(indicator);
    auto data = store->GetData("select INDVALUE from TB_INDICATORS where IND=" + QString::number(ind->Id) +
                               " and OBJ=" + QString::number(object->Id) + " and UPDATED='01.01.1900'");
    data->First();
    if (data->Eof()) return "none";
    return QString::number(store->FieldAsVariant("INDVALUE", data.get()).toDouble());
  }
  // Enter pressed as the window system delivers it: to the window's focus.
  // True when it opened a modal window (closed again at once).
  bool EnterOpensAWindow() {
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = true;
        dialog->reject();
      }
    });
    QTest::keyClick(Form->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    return opened;
  }

  TTempFolder Folder;
  TFixedClockScope Today{QDate(2018, 4, 20)};
  TDialogsRecorderScope Dialogs;
  TFixedProcessChooser Chooser{"p_id1", 2017};
  TDObject* Class = nullptr;
  std::unique_ptr<TMainForm> Form;
};
}  // namespace

// The window keeps its own keyboard focus while another window is active (a
// desktop without a window manager gives it no activation at all); what the
// window system then delivers to it goes to that focus.
TEST_F(MainWindowWorkTest, EnterActsOnlyOnTheShownPage) {
  struct Case {
    const char* Name;
    std::function<void()> Leave;  // the grid of the parents' questionnaire is left behind
    std::function<QWidget*()> Shown;
  };
  const Case cases[] = {
      {"the exchange page", [this] { Form->tabsMain->setCurrentIndex(2); },
       [this]() -> QWidget* { return Form->ExportPage.get(); }},
      {"the mathematics form", [this] { ShowForm(kMaths); }, [this]() -> QWidget* { return ShowForm(kMaths); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->tabsMain->setCurrentIndex(1);
    TTALVEX_QBASE* parents = ShowForm(kParents);
    ASSERT_NE(parents, nullptr);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    const QRect cell = ToQRect(parents->VG->GetCellRect(parents->PupilRows().at(0), parents->VG->Cols->GetItem(3)));
    QTest::mouseClick(parents->VG, Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(Form->focusWidget(), parents->VG);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    c.Leave();
    QApplication::processEvents();
    EXPECT_FALSE(parents->isVisible());
    EXPECT_FALSE(EnterOpensAWindow()) << "the hidden form's card opened";
    QWidget* focus = Form->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible()) << focus->metaObject()->className();
    EXPECT_TRUE(c.Shown()->isAncestorOf(focus)) << focus->metaObject()->className();
  }
}

TEST_F(MainWindowWorkTest, ClosingAsksBeforeTheWindowGoesAndCancelKeepsItOpen) {
  TTALVEX_QBASE* maths = ShowForm(kMaths);
  MathsCell(maths, 1)->AssignValue(TFormValue::Number(1));
  TDObject* pupil = MathsCell(maths, 1)->Object;

  Dialogs.Recorder.Answers = {TMsgResult::Cancel};
  EXPECT_FALSE(Form->close());
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, kUnsavedMaths);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, "Внимание");
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Buttons, TMsgButtons::YesNoCancel);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(MathsCell(maths, 1)->IsModified());
  EXPECT_EQ(MathsCell(maths, 1)->CellValue().AsNumber(), 1);

  // "Yes" stores the value and lets the window go; nothing more is asked as it is released.
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  EXPECT_TRUE(Form->close());
  EXPECT_FALSE(Form->isVisible());
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Recorder.Messages[1].Text, kUnsavedMaths);
  EXPECT_EQ(Stored(kTask, pupil), "1");
  Form.reset();
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 2u);
}

TEST_F(MainWindowWorkTest, AFailedSaveKeepsTheWindowAndTheResultsPageWithTheValues) {
  TTALVEX_QBASE* maths = ShowForm(kMaths);
  MathsCell(maths, 0)->AssignValue(TFormValue::Number(1));
  RefuseValueWrites();
  struct Case {
    const char* Name;
    std::function<void()> Try;
  };
  const Case cases[] = {
      {"closing", [this] { EXPECT_FALSE(Form->close()); }},
      {"the exchange page", [this] { Form->tabsMain->setCurrentIndex(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Recorder.Messages.clear();
    Dialogs.Recorder.Answers = {TMsgResult::Yes};
    c.Try();
    ASSERT_FALSE(Dialogs.Recorder.Messages.empty());
    EXPECT_TRUE(Dialogs.Recorder.Messages.back().Text.contains("refused by the test"));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->tabsMain->currentIndex(), 1);
    EXPECT_TRUE(Results()->isVisible());
    EXPECT_TRUE(maths->isVisible());
    EXPECT_TRUE(MathsCell(maths, 0)->IsModified());
    EXPECT_EQ(MathsCell(maths, 0)->CellValue().AsNumber(), 1);
  }
}

TEST_F(MainWindowWorkTest, ClosingAsksAboutTheSchoolCardAndTheClassList) {
  Form->tabsMain->setCurrentIndex(0);
  TCommonPageFrame* common = Form->CommonPage.get();
  struct Case {
    const char* Name;
    TGridFrame* Grid;
  };
  for (const Case& c : {Case{"school card", common->SchoolGrid}, Case{"class list", common->ClassesGrid}}) {
    SCOPED_TRACE(c.Name);
    // The second column of the first row under the heading holds an editable field.
    TVirtualDGrid* grid = c.Grid->VirtualDGrid;
    PVirtualAxisItem row = grid->Rows->GetFirst()->NextSibling;
    PVirtualAxisItem column = grid->Cols->GetFirst()->NextSibling;
    grid->DoValueChanged(row, column, "Новое значение");
    Dialogs.Recorder.Messages.clear();
    Dialogs.Recorder.Answers = {TMsgResult::Cancel};
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Text,
              "В карточке учебного заведения или в списке классов имеются несохраненные данные.\n"
              "Выполнить их сохранение?");
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_TRUE(Form->isVisible());
    common->btRefreshClick();  // back to what is stored
  }
  Dialogs.Recorder.Messages.clear();
  EXPECT_TRUE(Form->close());
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());
}

// "Ход работы" shows the class's mathematics as it was saved, with the form's
// whole name in its header, and a double click on that cell opens the form on
// the results page at its first problem: the first pupil's first value that
// was not entered.
TEST_F(MainWindowWorkTest, TheOverviewOpensTheFormAtItsFirstProblem) {
  TTALVEX_QBASE* maths = ShowForm(kMaths);
  ASSERT_NE(maths, nullptr);
  MathsCell(maths, 1)->AssignValue(TFormValue::Number(1));
  Results()->btStore->click();
  ASSERT_FALSE(maths->IsModified());
  Results()->tabsMain->setCurrentIndex(0);

  Form->ShowSchoolProgress();
  ASSERT_TRUE(Form->SchoolProgress);
  TSchoolProgressForm& overview = *Form->SchoolProgress;
  const TSchoolProgress& table = overview.Table();
  ASSERT_EQ(table.Rows.size(), 1u);
  ASSERT_EQ(table.Rows[0].Class, Class);
  int column = 0;
  while (column < static_cast<int>(table.Forms.size()) && table.Forms[static_cast<size_t>(column)]->Name != kMaths)
    ++column;
  ASSERT_LT(column, static_cast<int>(table.Forms.size()));
  const TProgressCell& cell = table.Rows[0].Cells[static_cast<size_t>(column)];
  const int pupils = static_cast<int>(maths->PupilRows().size());
  EXPECT_EQ(cell.Progress.Partial, 1);
  EXPECT_EQ(cell.Progress.Empty, pupils - 1);
  EXPECT_EQ(overview.tbProgress->item(0, column)->text(), CellText(cell));
  EXPECT_EQ(overview.tbProgress->horizontalHeaderItem(column)->toolTip(), "Математика");
  EXPECT_EQ(overview.tbProgress->horizontalHeaderItem(column)->text(), "Математика");

  emit overview.tbProgress->cellDoubleClicked(0, column);
  EXPECT_EQ(Results()->ViewOfTab(Results()->tabsMain->currentIndex()), maths);
  const PVirtualAxisItem first = maths->PupilRows().at(0);
  EXPECT_EQ(maths->VG->FocusedRow, first);
  TGridValueCell* focused = maths->ValueCellAt(first, maths->VG->FocusedCol);
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(focused->CellValue().IsEmpty());
  EXPECT_EQ(focused->Indicator->Name, cell.Progress.FirstProblemIndicator);
  // No column the operator fills lies before it in the row.
  for (const auto& earlier : maths->Columns) {
    if (earlier->Item == maths->VG->FocusedCol) break;
    EXPECT_FALSE(maths->ValueCellAt(first, earlier->Item) && maths->Document.IsEntered(*earlier))
        << earlier->Name.toStdString();
  }
}

// Long form names are broken into lines that fit the overview's columns.
TEST_F(MainWindowWorkTest, TheOverviewBreaksLongFormNamesIntoLines) {
  Form->ShowSchoolProgress();
  ASSERT_TRUE(Form->SchoolProgress);
  QTableWidget* grid = Form->SchoolProgress->tbProgress;
  const QFontMetrics metrics(grid->horizontalHeader()->font());
  bool broken = false;
  for (int column = 0; column < grid->columnCount(); ++column) {
    const QTableWidgetItem* header = grid->horizontalHeaderItem(column);
    SCOPED_TRACE(header->toolTip().toStdString());
    EXPECT_EQ(header->text().split('\n').join(' ').remove(' '), header->toolTip().remove(' '));
    for (const QString& line : header->text().split('\n')) {
      if (line.contains(' ')) {
        EXPECT_LE(metrics.horizontalAdvance(line), grid->columnWidth(column)) << line.toStdString();
      }
    }
    broken = broken || header->text().contains('\n');
  }
  EXPECT_TRUE(broken) << "no caption of the process is longer than a column";
  SaveScreenshot(Form->SchoolProgress.get(), "school_progress");
}
