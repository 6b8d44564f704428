// The results page over a real database and the shipped first-grade process:
// one view per form, the class and period handed to every view, the panels,
// the tab rules, the buttons and a view that fails while the others load.
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "FormsFixture.h"
#include "catalogue/uObjsManager.h"
#include "forms/wFormSummaryFrame.h"
#include "forms/wTALVEX_OBJLIST.h"
#include "forms/wTALVEX_TEACHER.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wPeriodsTreeFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uErrors.h"

namespace {
const QString kUnsavedMaths =
    QStringLiteral("В форме 'Математика'имеются несохраненные данные.\nВыполнить их сохранение?");

class ResultsPageTest : public FormsFixture {
 protected:
  void TearDown() override {
    Page.reset();
    FormsFixture::TearDown();
  }
  void OpenPage() {
    Page = std::make_unique<TResultsPageFrame>();
    Page->resize(1280, 760);
    Page->Init();
    Page->show();
    QApplication::processEvents();
  }
  int TabOf(const QString& formName) {
    for (int tab = 0; tab < Page->tabsMain->count(); ++tab)
      if (Page->ViewOfTab(tab)->objectName() == formName) return tab;
    return -1;
  }
  TTALVEX_QBASE* View(const QString& formName) { return Page->ViewOfTab(TabOf(formName)); }
  TGridValueCell* Cell(const QString& formName, int pupilRow, const QString& indicator) {
    return FormsFixture::Cell(View(formName), pupilRow, indicator);
  }
  // A value entered in a cell as the operator enters it, not yet saved.
  void Enter(const QString& formName, int pupilRow, const QString& indicator, const QString& text) {
    TTALVEX_QBASE* view = View(formName);
    PVirtualAxisItem row = view->PupilRows().at(pupilRow);
    PVirtualAxisItem col = view->ColumnByName(indicator)->Item;
    view->VG->DoValueChanged(row, col, text);
    view->VGEdited(row, col);
  }
  // The summary panel's figures of a column; null when it has none.
  const TNumericSummary* Summarised(const QString& column) {
    for (const TNumericSummary& s : Page->FormSummary->Summary().Numeric)
      if (s.Name == column) return &s;
    return nullptr;
  }
  void ChoosePeriod(const QString& id) {
    QTreeWidgetItem* node = Page->PeriodTree->FindPeriodNode(id);
    ASSERT_NE(node, nullptr) << id.toStdString();
    Page->PeriodTree->ObjectsTree->setCurrentItem(node);
    ASSERT_EQ(Page->CurrentPeriod->Id, id);
  }
  std::unique_ptr<TResultsPageFrame> Page;
};
}  // namespace

TEST_F(ResultsPageTest, BuildsOneViewPerFormAndWaitsForAClass) {
  NewClass("01А", 3);
  OpenPage();
  const auto& forms = Processes->CurrentProcess->Forms;
  ASSERT_EQ(Page->tabsMain->count(), static_cast<int>(forms.size()));
  for (int tab = 0; tab < Page->tabsMain->count(); ++tab) {
    const TFormItem& item = *forms[tab];
    TTALVEX_QBASE* view = Page->ViewOfTab(tab);
    SCOPED_TRACE(item.Name.toStdString());
    EXPECT_EQ(Page->tabsMain->tabText(tab), item.Caption);
    EXPECT_EQ(view->objectName(), item.Name);
    EXPECT_EQ(view->FormItem, &item);
    // "objlist" forms get the class-list kind of view, the teacher form its own.
    EXPECT_EQ(dynamic_cast<TTALVEX_OBJLIST*>(view) != nullptr, item.Kind == "objlist");
    EXPECT_EQ(dynamic_cast<TTALVEX_TEACHER*>(view) != nullptr, item.Kind != "objlist");
    EXPECT_EQ(view->isVisible(), tab == 0);
    // Every pupil form after the class list reports its edits to it.
    EXPECT_EQ(static_cast<bool>(view->OnValueEdited), item.Kind == "objlist" && item.Name != "talv_01");
    EXPECT_EQ(view->ClassObject, nullptr);
    EXPECT_TRUE(view->PupilRows().empty());
  }
  EXPECT_EQ(Page->ClassListView, View("talv_01"));
  EXPECT_EQ(Page->lProcess->text(), "Итоговая диагностика 1 класс");
  // The process's period is chosen from the start, the class is not.
  EXPECT_EQ(Page->CurrentPeriod, Period);
  EXPECT_EQ(Page->selInfoPeriod->text(), "Апрель 2018");
  EXPECT_EQ(Page->CurrentClass, nullptr);
  EXPECT_EQ(Page->selInfoClass->text(), "Учебный класс не выбран");
  EXPECT_FALSE(Page->pMain->isEnabled());
  EXPECT_FALSE(Page->pDataTools->isEnabled());
  EXPECT_TRUE(Page->pObjectsOps->isVisible());
}

TEST_F(ResultsPageTest, ChoosingAClassHandsItToEveryViewAndLoadsTheShownOne) {
  TDObject* cls = NewClass("01А", 3);
  cls->FieldByName("caption")->SetValue("1А");
  OpenPage();
  Page->ClassTree->SelectClass(cls);
  EXPECT_EQ(Page->CurrentClass, cls);
  EXPECT_EQ(Page->selInfoClass->text(), "01А\" (1А)");
  EXPECT_TRUE(Page->pMain->isEnabled());
  EXPECT_TRUE(Page->pDataTools->isEnabled());
  for (int tab = 0; tab < Page->tabsMain->count(); ++tab) {
    SCOPED_TRACE(Page->tabsMain->tabText(tab).toStdString());
    EXPECT_EQ(Page->ViewOfTab(tab)->ClassObject, cls);
    EXPECT_EQ(Page->ViewOfTab(tab)->Period, Period);
  }
  EXPECT_EQ(View("talv_01")->PupilRows().size(), 3u);
  // A hidden view loads when its tab is shown; the record buttons belong to the class list.
  EXPECT_TRUE(View("talv_02")->PupilRows().empty());
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  EXPECT_TRUE(View("talv_02")->isVisible());
  EXPECT_FALSE(View("talv_01")->isVisible());
  EXPECT_EQ(View("talv_02")->PupilRows().size(), 3u);
  EXPECT_FALSE(Page->pObjectsOps->isVisible());
  Page->tabsMain->setCurrentIndex(0);
  EXPECT_TRUE(Page->pObjectsOps->isVisible());
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}

TEST_F(ResultsPageTest, ButtonsActOnTheSelectedViewAndAnotherClassAsksAboutUnsavedValues) {
  TDObject* first = NewClass("01А", 2);
  TDObject* second = NewClass("01Б", 4);
  OpenPage();
  Page->ClassTree->SelectClass(first);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  TGridValueCell* cell = Cell("talv_02", 0, "ind_talvo_2.2.1.");
  TDObject* pupil = cell->Object;
  cell->AssignValue(TFormValue::Number(1));
  Page->btStore->click();
  EXPECT_EQ(Stored("ind_talvo_2.2.1.", pupil), "1");
  EXPECT_FALSE(View("talv_02")->IsModified());

  // Refresh reads the stored value back over an unsaved change.
  Cell("talv_02", 0, "ind_talvo_2.2.1.")->AssignValue(TFormValue::Number(0));
  Page->btRefresh->click();
  EXPECT_EQ(Text(View("talv_02"), 0, "ind_talvo_2.2.1."), "1");

  // Another class with an unsaved value: the form with unsaved values asks
  // (the class list's summary that follows the mathematics is no edit of its own).
  Cell("talv_02", 1, "ind_talvo_2.2.1.")->AssignValue(TFormValue::Number(0));
  TDObject* secondPupil = Cell("talv_02", 1, "ind_talvo_2.2.1.")->Object;
  Recorded.Recorder.Answers = {TMsgResult::Yes};
  Page->ClassTree->SelectClass(second);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, kUnsavedMaths);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание");
  EXPECT_EQ(Stored("ind_talvo_2.2.1.", secondPupil), "0");
  EXPECT_EQ(View("talv_02")->PupilRows().size(), 4u);
  EXPECT_EQ(Page->selInfoClass->text(), "01Б\" (01Б)");
}

TEST_F(ResultsPageTest, AddAndRemovePupilActOnTheClassList) {
  TDObject* cls = NewClass("01А", 2);
  OpenPage();
  Page->ClassTree->SelectClass(cls);
  Page->btAddObject->click();
  EXPECT_EQ(Store->GetRelated("is_student_of", cls, QDate(2017, 9, 1)).size(), 3u);
  // The other forms pick the new pupil up when the class list is shown again.
  Page->tabsMain->setCurrentIndex(TabOf("talv_03"));
  Page->tabsMain->setCurrentIndex(0);
  Page->tabsMain->setCurrentIndex(TabOf("talv_03"));
  EXPECT_EQ(View("talv_03")->PupilRows().size(), 3u);

  Page->tabsMain->setCurrentIndex(0);
  TTALVEX_QBASE* list = View("talv_01");
  list->VG->FocusedRow = list->PupilRows().back();
  Recorded.Recorder.Answers.push_back(TMsgResult::Yes);
  Page->btDelObject->click();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Recorded.Recorder.Messages[0].Text.startsWith("Вы действительно хотите удалить из списка ученика:"));
  EXPECT_EQ(Store->GetRelated("is_student_of", cls).size(), 2u);
  EXPECT_EQ(list->PupilRows().size(), 2u);
  // The pupil belonged to no other class and is gone: no form keeps a row of it.
  EXPECT_EQ(View("talv_03")->PupilRows().size(), 2u);
  EXPECT_EQ(View("talv_03")->Pupils.size(), 2u);
}

TEST_F(ResultsPageTest, AFailingViewDoesNotStopTheOthersAndIsShownOnce) {
  TDObject* first = NewClass("01А", 2);
  TDObject* second = NewClass("01Б", 2);
  OpenPage();
  Page->ClassTree->SelectClass(first);
  // The next load of pupils' attributes fails, as a lost connection would.
  auto load = App().ObjsManager->OnLoadAttributes;
  ASSERT_TRUE(load);
  bool failed = false;
  App().ObjsManager->OnLoadAttributes = [&](TMClass* c, const std::vector<int>& ids, const QStringList& names) {
    if (!failed) {
      failed = true;
      throw EAppError(QStringLiteral("Нет связи с базой данных"));
    }
    load(c, ids, names);
  };
  Page->ClassTree->SelectClass(second);
  EXPECT_TRUE(failed);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "Список класса: Нет связи с базой данных");
  for (int tab = 0; tab < Page->tabsMain->count(); ++tab) EXPECT_EQ(Page->ViewOfTab(tab)->ClassObject, second);
  // The next form still loads when shown.
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  EXPECT_EQ(View("talv_02")->PupilRows().size(), 2u);
  EXPECT_EQ(Recorded.Recorder.Messages.size(), 1u);
  App().ObjsManager->OnLoadAttributes = load;
}

TEST_F(ResultsPageTest, PanelsOpenFromTheirButtonsAndCloseOnAPressOutside) {
  TDObject* cls = NewClass("01А", 1);
  OpenPage();
  Page->btSelectClass->click();
  EXPECT_TRUE(Page->ClassTree->isVisible());
  EXPECT_EQ(Page->ClassTree->y(), TPageFrame::kBandHeight);
  // A class added elsewhere shows up the next time the panel opens; the choice stays.
  Page->ClassTree->SelectClass(cls);
  TDObject* later = NewClass("01В", 1);
  Page->btSelectClass->click();
  EXPECT_TRUE(Page->ClassTree->FindClassNode(later));
  EXPECT_EQ(Page->ClassTree->SelectedClass(), cls);
  EXPECT_EQ(Page->CurrentClass, cls);

  QTest::mouseDClick(Page->selInfoPeriod, Qt::LeftButton);
  EXPECT_TRUE(Page->PeriodTree->isVisible());
  QTest::mousePress(Page->lProcess, Qt::LeftButton);
  EXPECT_FALSE(Page->PeriodTree->isVisible());
  EXPECT_FALSE(Page->ClassTree->isVisible());
  EXPECT_EQ(Page->CurrentPeriod, Period);
}

// The panels open at a size where their lists can be read, inside the page.
TEST_F(ResultsPageTest, PanelsOpenLargeEnoughToReadTheirLists) {
  NewClass("01А", 1);
  NewClass("01Б", 1);
  NewClass("01В", 1);
  OpenPage();
  Page->btSelectClass->click();
  Page->btSelectPeriod->click();
  QApplication::processEvents();
  for (TObjectsTreeFrame* panel :
       {static_cast<TObjectsTreeFrame*>(Page->ClassTree), static_cast<TObjectsTreeFrame*>(Page->PeriodTree)}) {
    SCOPED_TRACE(panel->objectName().toStdString());
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(Page->rect().contains(panel->geometry()));
    QTreeWidget* tree = panel->ObjectsTree;
    ASSERT_GT(tree->topLevelItemCount(), 2);
    EXPECT_GE(tree->viewport()->width(), 200);
    // The first rows are shown whole.
    for (int i = 0; i < 3; ++i) {
      const QRect row = tree->visualItemRect(tree->topLevelItem(i));
      EXPECT_TRUE(tree->viewport()->rect().contains(row)) << i;
    }
  }
}

TEST_F(ResultsPageTest, TheSummaryFollowsTheTabTheClassThePeriodAndTheEnteredValues) {
  TDObject* first = NewClass("01А", 3);
  TDObject* second = NewClass("01Б", 4);
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  OpenPage();
  Page->ClassTree->SelectClass(first);
  // Closed at first; the page looks as it did without it.
  EXPECT_FALSE(Page->FormSummary->isVisible());
  EXPECT_EQ(Page->btSummary->text(), "Сводка");
  EXPECT_TRUE(Page->btSummary->isEnabled());

  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Page->btSummary->click();
  EXPECT_TRUE(Page->FormSummary->isVisible());
  EXPECT_TRUE(View("talv_02")->isVisible());
  // Beside the form, which keeps the larger part of the width.
  EXPECT_GT(View("talv_02")->width(), Page->FormSummary->width());
  EXPECT_GT(Page->FormSummary->x(), View("talv_02")->mapTo(Page->spMain, QPoint(0, 0)).x());
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 3);
  EXPECT_EQ(Page->FormSummary->lCaption->text(), "Сводка: Математика, 01А, Апрель 2018, учеников 3");
  ASSERT_NE(Summarised(task), nullptr);
  EXPECT_EQ(Summarised(task)->WithResult, 0);

  // Values as they are entered, before they are saved.
  Enter("talv_02", 0, task, "1");
  Enter("talv_02", 2, task, "0");
  QApplication::processEvents();
  EXPECT_TRUE(View("talv_02")->IsModified());
  EXPECT_EQ(Summarised(task)->WithResult, 2);
  EXPECT_NEAR(Summarised(task)->Share(), 2.0 / 3, 1e-12);
  EXPECT_NEAR(*Summarised(task)->Mean(), 0.5, 1e-12);
  Page->btStore->click();
  EXPECT_FALSE(View("talv_02")->IsModified());

  // Another period has no values yet; coming back shows the saved ones.  The
  // class list's figure of the mathematics followed the entry and was saved
  // with it: nothing is asked on leaving the period.
  ChoosePeriod("month_2017_9");
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
  EXPECT_EQ(Summarised(task)->WithResult, 0);
  EXPECT_EQ(Page->FormSummary->lCaption->text(), "Сводка: Математика, 01А, Сентябрь 2017, учеников 3");
  ChoosePeriod(Period->Id);
  EXPECT_EQ(Summarised(task)->WithResult, 2);

  // Another class: its own pupils, none with a result; nothing left to ask.
  Page->ClassTree->SelectClass(second);
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 4);
  EXPECT_EQ(Summarised(task)->WithResult, 0);

  // The class list has no scores: the panel says so instead of drawing.
  Page->tabsMain->setCurrentIndex(0);
  EXPECT_FALSE(Page->FormSummary->Summary().HasNumbers());
  EXPECT_TRUE(Page->FormSummary->lNoNumbers->isVisible());
  EXPECT_FALSE(Page->FormSummary->btSavePicture->isEnabled());
  // It counts the pupils there as they are added and removed.
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 4);
  Page->btAddObject->click();
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 5);
  EXPECT_EQ(Page->FormSummary->lCaption->text(), "Сводка: Список класса, 01Б, Апрель 2018, учеников 5");
  View("talv_01")->VG->FocusedRow = View("talv_01")->PupilRows().back();
  Recorded.Recorder.Answers.push_back(TMsgResult::Yes);
  Page->btDelObject->click();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Recorded.Recorder.Messages[0].Text.startsWith("Вы действительно хотите удалить из списка ученика:"));
  Recorded.Recorder.Messages.clear();
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 4);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  EXPECT_TRUE(Page->FormSummary->Summary().HasNumbers());
  EXPECT_FALSE(Page->FormSummary->lNoNumbers->isVisible());

  // Closed, it follows nothing; opened again, it shows the values as they are now.
  Page->btSummary->click();
  EXPECT_FALSE(Page->FormSummary->isVisible());
  EXPECT_TRUE(View("talv_02")->isVisible());
  Enter("talv_02", 3, task, "1");
  QApplication::processEvents();
  EXPECT_EQ(Page->FormSummary->Summary().Pupils, 0);
  Page->btSummary->click();
  EXPECT_EQ(Summarised(task)->WithResult, 1);
  // No question and no error besides those above.
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}

TEST_F(ResultsPageTest, TheSummarySavesItsPictureThroughTheFileDialog) {
  TDObject* cls = NewClass("01А", 3);
  OpenPage();
  Page->ClassTree->SelectClass(cls);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Page->btSummary->click();
  for (int pupil = 0; pupil < 3; ++pupil) Enter("talv_02", pupil, "ind_talvo_2.2.1.", pupil == 1 ? "0" : "1");
  QApplication::processEvents();

  TTempFolder folder;
  Recorded.Recorder.FileAnswers.push_back(folder.File("class"));
  Page->FormSummary->btSavePicture->click();
  EXPECT_EQ(Recorded.Recorder.FileDialogCaptions, std::vector<QString>{"Сохранить сводку"});
  const QImage image(folder.File("class.png"));
  ASSERT_FALSE(image.isNull());
  // The whole panel, with the charts scrolled out of sight when it is short.
  const QSize shown = Page->FormSummary->size() * Page->FormSummary->devicePixelRatio();
  EXPECT_EQ(image.width(), shown.width());
  EXPECT_GE(image.height(), shown.height());
  EXPECT_FALSE(image.allGray());
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
  // The whole page with the panel open, for a look at it.
  if (const QByteArray keep = qgetenv("TALVEX_KEEP_RESULTS_PAGE"); !keep.isEmpty())
    Page->grab().save(QString::fromLocal8Bit(keep), "PNG");
}

TEST_F(ResultsPageTest, GoingToAnotherPeriodOrClassAndBackWithoutEditsAsksNothing) {
  TDObject* first = NewClass("01А", 3);
  TDObject* second = NewClass("01Б", 2);
  OpenPage();
  Page->ClassTree->SelectClass(first);
  for (const QString form : {"talv_01", "talv_02"}) {
    SCOPED_TRACE(form.toStdString());
    Page->tabsMain->setCurrentIndex(TabOf(form));
    ChoosePeriod("month_2017_9");
    ChoosePeriod(Period->Id);
    Page->ClassTree->SelectClass(second);
    Page->ClassTree->SelectClass(first);
    QApplication::processEvents();
    EXPECT_EQ(View(form)->PupilRows().size(), 3u);
    for (int tab = 0; tab < Page->tabsMain->count(); ++tab)
      EXPECT_FALSE(Page->ViewOfTab(tab)->IsModified()) << Page->tabsMain->tabText(tab).toStdString();
  }
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}

// Saved values read back for the period (a percentage of 100/14 among them)
// are the operator's saved work, not a change to offer for saving again.
TEST_F(ResultsPageTest, SavedValuesComeBackWithAPeriodAsNoUnsavedChanges) {
  TDObject* first = NewClass("01А", 3);
  TDObject* second = NewClass("01Б", 2);
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  OpenPage();
  Page->ClassTree->SelectClass(first);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Enter("talv_02", 0, task, "1");
  Enter("talv_02", 2, task, "0");
  Page->btStore->click();
  // The class list's figure of the mathematics followed the entry and was saved with it.
  Page->tabsMain->setCurrentIndex(0);
  EXPECT_FALSE(View("talv_01")->IsModified());
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  QApplication::processEvents();

  ChoosePeriod("month_2017_9");
  QApplication::processEvents();
  EXPECT_EQ(Text(View("talv_02"), 0, task), "");
  ChoosePeriod(Period->Id);
  QApplication::processEvents();
  EXPECT_EQ(Text(View("talv_02"), 0, task), "1");
  EXPECT_EQ(Text(View("talv_02"), 0, "ind_talvo_2.3.6."), "7,14285714285714");
  for (int tab = 0; tab < Page->tabsMain->count(); ++tab)
    EXPECT_FALSE(Page->ViewOfTab(tab)->IsModified()) << Page->tabsMain->tabText(tab).toStdString();
  Page->ClassTree->SelectClass(second);
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());

  // A real edit after such a round is asked about, in the form's own words.
  Page->ClassTree->SelectClass(first);
  Enter("talv_02", 0, task, "0");
  Recorded.Recorder.Answers = {TMsgResult::No};
  Page->ClassTree->SelectClass(second);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, kUnsavedMaths);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание");
}

namespace {
// The value cell of a class-level question of the teacher's form.
TGridValueCell* QuestionCell(TTALVEX_QBASE* teacher, const QString& indicator) {
  for (TGridValueCell* cell : teacher->ValueCells())
    if (cell->Indicator && cell->Indicator->Name == indicator) return cell;
  return nullptr;
}
}  // namespace

// Wherever unsaved values sit (a new pupil's name, the teacher's answers),
// another class asks about them first.
TEST_F(ResultsPageTest, UnsavedValuesOfANewPupilAndOfTheTeacherAreAskedAboutBeforeAnotherClass) {
  TDObject* first = NewClass("01А", 2);
  TDObject* second = NewClass("01Б", 1);
  OpenPage();
  Page->ClassTree->SelectClass(first);

  // A pupil added and named on the class list.
  Page->btAddObject->click();
  TTALVEX_QBASE* list = View("talv_01");
  const PVirtualAxisItem added = list->PupilRows().back();
  TDObject* pupil = list->RowObject(added);
  ASSERT_NE(pupil, nullptr);
  list->VG->DoValueChanged(added, list->ColumnByName("caption")->Item, QStringLiteral("Петров Пётр"));
  EXPECT_TRUE(list->IsModified());

  // The teacher's answer stays through a look at the class list.
  Page->tabsMain->setCurrentIndex(TabOf("talv_09"));
  TTALVEX_QBASE* teacher = View("talv_09");
  TGridValueCell* answer = QuestionCell(teacher, "ind_talvo_9.3.");
  ASSERT_NE(answer, nullptr);
  answer->AssignValue(TFormValue::Number(25));
  Page->tabsMain->setCurrentIndex(0);
  Page->tabsMain->setCurrentIndex(TabOf("talv_09"));
  EXPECT_EQ(answer->CellValue().AsNumber(), 25);
  EXPECT_TRUE(teacher->IsModified());

  Recorded.Recorder.Answers = {TMsgResult::Yes, TMsgResult::Yes};
  Page->ClassTree->SelectClass(second);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 2u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
            "В форме 'Список класса'имеются несохраненные данные.\nВыполнить их сохранение?");
  EXPECT_EQ(Recorded.Recorder.Messages[1].Text, "В форме имеются несохраненные данные.\nВыполнить их сохранение?");
  pupil->ResetValues(false);
  pupil->ReloadFromStore();
  EXPECT_EQ(pupil->Text("caption"), "Петров Пётр");
  EXPECT_EQ(Stored("ind_talvo_9.3.", first), "25");
}

// The class list's figure of the mathematics follows what is entered there:
// saved with the mathematics, never an edit of the class list of its own.
TEST_F(ResultsPageTest, TheClassListsFigureOfTheMathematicsIsSavedWithItAndIsNoEditOfTheList) {
  TDObject* first = NewClass("01А", 2);
  TDObject* second = NewClass("01Б", 1);
  TDObject* third = NewClass("01В", 1);
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  const QString figure = QStringLiteral("ind_talvo_1.6.");
  OpenPage();
  Page->ClassTree->SelectClass(first);
  TDObject* pupil = Cell("talv_01", 0, figure)->Object;
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Enter("talv_02", 0, task, "1");
  EXPECT_EQ(Cell("talv_01", 0, figure)->CellValue().AsNumber(), 1);
  EXPECT_FALSE(View("talv_01")->IsModified());
  Recorded.Recorder.Answers = {TMsgResult::Yes};
  Page->ClassTree->SelectClass(second);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, kUnsavedMaths);
  EXPECT_EQ(Stored(task, pupil), "1");
  EXPECT_EQ(Stored(figure, pupil), "1");

  // Results stored without the figure (as an archive may bring them) are read
  // into the class list's figure without an edit to ask about.
  TDObject* loaded = Store->GetRelated("is_student_of", third).front();
  Store->SetIndicatorValues({{Object(task.toUtf8().constData())->Id, loaded->Id, Period->Key, 1, 0, false}},
                            QDateTime(QDate(2018, 4, 20), QTime(10, 0)));
  Page->tabsMain->setCurrentIndex(0);
  Page->ClassTree->SelectClass(third);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  EXPECT_EQ(Cell("talv_01", 0, figure)->Object, loaded);
  EXPECT_EQ(Cell("talv_01", 0, figure)->CellValue().AsNumber(), 1);
  for (int tab = 0; tab < Page->tabsMain->count(); ++tab)
    EXPECT_FALSE(Page->ViewOfTab(tab)->IsModified()) << Page->tabsMain->tabText(tab).toStdString();
  Recorded.Recorder.Messages.clear();
  Page->ClassTree->SelectClass(first);
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}

// The figure is stored as the mathematics says whichever tab showed when the
// class was chosen: the class list need not have read its rows yet.
TEST_F(ResultsPageTest, TheFigureOfTheMathematicsIsStoredWhicheverTabTheClassWasChosenOn) {
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  const QString figure = QStringLiteral("ind_talvo_1.6.");
  struct Case {
    const char* ChosenOn;
    TDObject* Class;
  };
  const Case cases[] = {{"talv_01", NewClass("01А", 2)}, {"talv_02", NewClass("01Б", 2)}};
  OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ChosenOn);
    Page->tabsMain->setCurrentIndex(TabOf(c.ChosenOn));
    Page->ClassTree->SelectClass(c.Class);
    Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
    TTALVEX_QBASE* maths = View("talv_02");
    TDObject* pupil = maths->RowObject(maths->PupilRows().at(1));
    TDObject* other = maths->RowObject(maths->PupilRows().at(0));
    Enter("talv_02", 1, task, "1");
    ASSERT_TRUE(maths->TrySave());
    EXPECT_EQ(Stored(figure, pupil), "1");
    EXPECT_EQ(Stored(figure, other), "none");
    // The last task cleared clears the figure.
    maths->VG->FocusedRow = maths->PupilRows().at(1);
    maths->VG->FocusedCol = maths->ColumnByName(task)->Item;
    maths->N3Click();
    ASSERT_TRUE(maths->TrySave());
    EXPECT_EQ(Stored(task, pupil), "null");
    EXPECT_EQ(Stored(figure, pupil), "null");
    EXPECT_EQ(Stored(figure, other), "none");
  }
}

// A save that fails stops the change of class or period that asked for it:
// the page stays on what it showed, the values still on screen, still unsaved.
TEST_F(ResultsPageTest, AFailedSaveStopsTheChangeOfClassOrPeriod) {
  TDObject* first = NewClass("01А", 2);
  TDObject* second = NewClass("01Б", 1);
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  OpenPage();
  Page->ClassTree->SelectClass(first);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Enter("talv_02", 0, task, "1");
  Store->UpdateSQL("CREATE EXCEPTION E_REFUSED 'refused by the test'");
  Store->UpdateSQL(
      "CREATE TRIGGER T_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
      "EXCEPTION E_REFUSED; END");
  Store->CloseUpdate();
  struct Case {
    const char* Name;
    std::function<void()> Change;
  };
  const Case cases[] = {
      {"another class", [&] { Page->ClassTree->SelectClass(second); }},
      {"another period",
       [&] { Page->PeriodTree->ObjectsTree->setCurrentItem(Page->PeriodTree->FindPeriodNode("month_2017_9")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Recorded.Recorder.Messages.clear();
    Recorded.Recorder.Answers = {TMsgResult::Yes, TMsgResult::Yes};
    c.Change();
    ASSERT_FALSE(Recorded.Recorder.Messages.empty());
    EXPECT_TRUE(Recorded.Recorder.Messages.back().Text.contains("refused by the test"));
    EXPECT_EQ(Page->CurrentClass, first);
    EXPECT_EQ(Page->CurrentPeriod, Period);
    EXPECT_EQ(Page->ClassTree->SelectedClass(), first);
    EXPECT_EQ(Page->PeriodTree->SelectedPeriod(), Period);
    EXPECT_EQ(Page->selInfoClass->text(), "01А\" (01А)");
    EXPECT_EQ(Page->selInfoPeriod->text(), "Апрель 2018");
    for (int tab = 0; tab < Page->tabsMain->count(); ++tab) {
      EXPECT_EQ(Page->ViewOfTab(tab)->ClassObject, first);
      EXPECT_EQ(Page->ViewOfTab(tab)->Period, Period);
    }
    EXPECT_EQ(Text(View("talv_02"), 0, task), "1");
    EXPECT_TRUE(Cell("talv_02", 0, task)->IsModified());
  }
}

// A pupil added on the class list rebuilds the rows of the other forms when
// they are shown again; their unsaved values stay, and stored ones are shown.
TEST_F(ResultsPageTest, RowsRebuiltForANewPupilKeepTheUnsavedValuesAndShowTheStoredOnes) {
  TDObject* cls = NewClass("01А", 2);
  const QString task = QStringLiteral("ind_talvo_2.2.1.");
  OpenPage();
  Page->ClassTree->SelectClass(cls);
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Enter("talv_02", 0, task, "1");
  Page->btStore->click();
  Enter("talv_02", 1, task, "0");
  TDObject* saved = Cell("talv_02", 0, task)->Object;
  TDObject* typed = Cell("talv_02", 1, task)->Object;
  Page->tabsMain->setCurrentIndex(0);
  Page->btAddObject->click();
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  Page->tabsMain->setCurrentIndex(0);  // the forms compare their pupils with the class's
  Page->tabsMain->setCurrentIndex(TabOf("talv_02"));
  TTALVEX_QBASE* maths = View("talv_02");
  ASSERT_EQ(maths->PupilRows().size(), 3u);
  const auto cellOf = [&](TDObject* pupil) {
    return maths->ValueCellAt(maths->RowOfObject(pupil), maths->ColumnByName(task)->Item);
  };
  ASSERT_NE(cellOf(saved), nullptr);
  ASSERT_NE(cellOf(typed), nullptr);
  EXPECT_EQ(cellOf(saved)->GetDisplayText(), "1");
  EXPECT_FALSE(cellOf(saved)->IsModified());
  EXPECT_EQ(cellOf(typed)->GetDisplayText(), "0");
  EXPECT_TRUE(cellOf(typed)->IsModified());
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}
