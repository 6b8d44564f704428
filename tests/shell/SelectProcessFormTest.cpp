/*
 * Checks how the dialog for choosing a process and a school year fills and reacts.
 * SchoolYearChoices is tested apart from the dialog, on fixed dates; the fixture then loads the
 * processes from the resource, fills the form from them, and drives it by keys and mouse under a
 * clock fixed at 15 March 2018. The dialog's acceptance is watched through QSignalSpy on
 * QDialog::accepted and rejected. The tests need a selected entry before Return or a double click
 * can end the dialog, and they require Escape and reject() to leave it open.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "catalogue/uProcessManager.h"
#include "platform/uClock.h"
#include "platform/uResources.h"
#include "shell/wSelectProcessForm.h"

TEST(SchoolYears, ListAndSelectionByDate) {
  const struct {
    QDate today;
    const char* entries;
    const char* selected;
  } cases[] = {
      {{2018, 3, 15}, "2014 - 2015|2015 - 2016|2016 - 2017|2017 - 2018|2018 - 2019", "2017 - 2018"},
      {{2017, 10, 10}, "2014 - 2015|2015 - 2016|2016 - 2017|2017 - 2018", "2017 - 2018"},
      {{2018, 8, 31}, "2014 - 2015|2015 - 2016|2016 - 2017|2017 - 2018|2018 - 2019", "2017 - 2018"},
      {{2018, 9, 1}, "2015 - 2016|2016 - 2017|2017 - 2018|2018 - 2019", "2018 - 2019"},
      {{2019, 1, 1}, "2015 - 2016|2016 - 2017|2017 - 2018|2018 - 2019|2019 - 2020", "2018 - 2019"},
      {{2018, 12, 31}, "2015 - 2016|2016 - 2017|2017 - 2018|2018 - 2019", "2018 - 2019"},
  };
  // Each case fixes today and reads back the list and the preselected index; the cases show the
  // change at 1 September: on 2018-08-31 "2017 - 2018" is selected, on 2018-09-01 "2018 - 2019"
  // is.
  for (const auto& c : cases) {
    int selected = -1;
    QStringList texts;
    const auto choices = SchoolYearChoices(c.today, &selected);
    for (const auto& choice : choices) {
      texts << choice.Text;
      // Every entry's text must agree with its FirstYear, e.g. FirstYear 2017 gives "2017 - 2018".
      EXPECT_EQ(choice.Text, QStringLiteral("%1 - %2").arg(choice.FirstYear).arg(choice.FirstYear + 1));
    }
    EXPECT_EQ(texts.join('|'), c.entries) << c.today.toString().toStdString();
    // Stops the case before choices[selected] is read, since selected starts at -1 and an unset
    // index would read outside the list.
    ASSERT_GE(selected, 0);
    EXPECT_EQ(choices[selected].Text, c.selected) << c.today.toString().toStdString();
  }
}

// Fixed is declared before Processes and Form, so the clock is already fixed when they are built;
// 15 March 2018 matches the first date case, giving five years with 2017 chosen.
class SelectProcessFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The processes must be loaded before Fill, which lists them in the form.
    Processes.LoadFromXml(LoadTextResource("RC_PROCESS"));
    Form.Fill(Processes);
  }
  TFixedClockScope Fixed{QDate(2018, 3, 15)};
  TProcessManager Processes;
  TSelectProcessForm Form;
};

TEST_F(SelectProcessFormTest, FillListsProcessesAndPreselectsFirst) {
  EXPECT_EQ(Form.windowTitle(), "Выбор процедуры диагностики");
  EXPECT_EQ(Form.btOk->text(), " Продолжить");
  ASSERT_EQ(Form.ListBox1->count(), 4);
  EXPECT_EQ(Form.ListBox1->item(3)->text(), "Стартовая диагностика 1 класс");
  // With nothing chosen by the user, the first process counts as selected.
  EXPECT_EQ(Form.SelectedProcess(), Processes.Item(0));
  EXPECT_EQ(Form.cbSTYear->count(), 5);
  EXPECT_EQ(Form.SelectedSchoolYear(), 2017);
  // The window has no close button, so the dialog can only end through Continue.
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowCloseButtonHint);
  Form.show();
  SaveScreenshot(&Form, "select_process");
}

TEST_F(SelectProcessFormTest, EnterAndDoubleClickNeedASelectedEntry) {
  QSignalSpy accepted(&Form, &QDialog::accepted);
  // Both the selection and the current item are cleared, so Return finds no entry and must not
  // accept.
  Form.ListBox1->clearSelection();
  Form.ListBox1->setCurrentItem(nullptr);
  QTest::keyClick(Form.ListBox1, Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 0);
  Form.ListBox1->setCurrentRow(2);
  QTest::keyClick(Form.ListBox1, Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(Form.SelectedProcess(), Processes.Item(2));
}

TEST_F(SelectProcessFormTest, DoubleClickAnywhereInTheListContinuesWithTheSelectedEntry) {
  Form.resize(560, 360);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  QWidget* list = Form.ListBox1->viewport();
  // Five pixels above the viewport's bottom lies below the four entries, which the next line
  // confirms.
  const QPoint below(20, list->height() - 5);  // empty space under the four entries
  ASSERT_EQ(Form.ListBox1->itemAt(below), nullptr);
  const struct {
    int selected;    // the entry selected before, -1 none
    int clicked;     // the entry double-clicked, -1 the space below the entries
    bool continues;  // the dialog ends
    int chosen;      // the process it ends with
  } cases[] = {{-1, -1, false, -1}, {2, -1, true, 2}, {-1, 1, true, 1}, {0, 3, true, 3}};
  for (const auto& c : cases) {
    QSignalSpy accepted(&Form, &QDialog::accepted);
    Form.ListBox1->clearSelection();
    Form.ListBox1->setCurrentItem(nullptr);
    if (c.selected >= 0) Form.ListBox1->setCurrentRow(c.selected);
    const QPoint at = c.clicked < 0 ? below : Form.ListBox1->visualItemRect(Form.ListBox1->item(c.clicked)).center();
    // A double click is a click and a second press that arrives as the double click.
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
    QTest::mouseDClick(list, Qt::LeftButton, {}, at);
    EXPECT_EQ(accepted.count(), c.continues ? 1 : 0) << c.selected << " " << c.clicked;
    if (c.continues) {
      EXPECT_EQ(Form.SelectedProcess(), Processes.Item(c.chosen)) << c.selected << " " << c.clicked;
    }
    // Accepting hides the dialog, so it is shown again before the next case.
    Form.show();
  }
}

TEST_F(SelectProcessFormTest, EscapeDoesNotClose) {
  QSignalSpy rejected(&Form, &QDialog::rejected);
  Form.show();
  QTest::keyClick(&Form, Qt::Key_Escape);
  // A direct reject() must not close the dialog either; the rejected count stays zero and the
  // window visible.
  Form.reject();
  EXPECT_EQ(rejected.count(), 0);
  EXPECT_TRUE(Form.isVisible());
}
