// The summary of a form: shares, means and level counts of the class's
// values as they stand, the chart frame that follows edits, its picture.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>

#include "FormDefinitions.h"
#include "FormsFixture.h"
#include "forms/uFormSummary.h"
#include "forms/wFormSummaryFrame.h"

namespace {
// Mimics a user edit: the text goes through the grid's DoValueChanged and then VGEdited for the
// same cell. pupilRow is a zero-based index into PupilRows. The column must exist, because the
// result of ColumnByName is dereferenced without a check.
void Enter(TTALVEX_QBASE* view, int pupilRow, const QString& column, const QString& text) {
  PVirtualAxisItem row = view->PupilRows().at(pupilRow);
  PVirtualAxisItem col = view->ColumnByName(column)->Item;
  view->VG->DoValueChanged(row, col, text);
  view->VGEdited(row, col);
}

// Linear search by column name. It returns a pointer into summary.Numeric, valid only while that
// summary lives, or null when the name is absent.
const TNumericSummary* NumericOf(const TFormSummary& summary, const QString& name) {
  for (const TNumericSummary& s : summary.Numeric)
    if (s.Name == name) return &s;
  return nullptr;
}

// Pupils 1..5 of six with results; pupil 6 has none.
//  pupil  t1 t2 t3 t4 t5 t6 | t7 t8 t9 |  w  -> base  advanced  total  tasks  group
//    1     1  1  2          |  2       | 25      4      2        6      4      1
//    2     1  1  2  1       |  1  2  1 | 30      5      4        9      7      2
//    3     1  1  2  2  1  1 |  0       |         8      0        8      6      3
//    4     1  1  2  2  1    |  2  2    |         7      4       11      7      4
//    5     0                |  0       |         0      0        0      0      1
const char* const Entered[][4] = {
    {"1", "t1", "1", nullptr}, {"1", "t2", "1", nullptr}, {"1", "t3", "2", nullptr}, {"1", "t7", "2", nullptr},
    {"1", "w", "25", nullptr}, {"2", "t1", "1", nullptr}, {"2", "t2", "1", nullptr}, {"2", "t3", "2", nullptr},
    {"2", "t4", "1", nullptr}, {"2", "t7", "1", nullptr}, {"2", "t8", "2", nullptr}, {"2", "t9", "1", nullptr},
    {"2", "w", "30", nullptr}, {"3", "t1", "1", nullptr}, {"3", "t2", "1", nullptr}, {"3", "t3", "2", nullptr},
    {"3", "t4", "2", nullptr}, {"3", "t5", "1", nullptr}, {"3", "t6", "1", nullptr}, {"3", "t7", "0", nullptr},
    {"4", "t1", "1", nullptr}, {"4", "t2", "1", nullptr}, {"4", "t3", "2", nullptr}, {"4", "t4", "2", nullptr},
    {"4", "t5", "1", nullptr}, {"4", "t7", "2", nullptr}, {"4", "t8", "2", nullptr}, {"5", "t1", "0", nullptr},
    {"5", "t7", "0", nullptr},
};
}  // namespace

class FormSummaryTest : public FormsFixture {
 protected:
  // Builds a class of six pupils and enters the table above. Its pupil numbers are one-based,
  // hence the minus one; pupil 6 gets no entry.
  TTALVEX_QBASE* MathClass() {
    TDObject* cls = NewClass("1А", 6);
    TTALVEX_QBASE* view = NewView(MathDefinition, cls);
    for (const auto& e : Entered) Enter(view, QString(e[0]).toInt() - 1, e[1], e[2]);
    return view;
  }
  // A summary frame of the mathematics class, shown at a size its charts fit.
  static void ShowSummaryOf(TFormSummaryFrame& frame, TTALVEX_QBASE* view) {
    frame.resize(900, 900);
    frame.SetView(view);
    frame.show();
  }
};

// A 0 still counts as a result. t1 has 1,1,1,1,0, giving 5 with a result and a mean of 4/5, and a
// share of 5/6 because Share is WithResult over all six pupils. s1 sums 4+5+8+7+0 = 24 over 5
// pupils, and w averages 25 and 30 to 27.5.
TEST_F(FormSummaryTest, SharesMeansAndLevelsOfTheMathematicsForm) {
  TTALVEX_QBASE* view = MathClass();
  const TFormSummary summary = TFormSummary::Of(*view);
  EXPECT_EQ(summary.Pupils, 6);
  struct TExpect {
    const char* Name;
    int WithResult;
    double Mean;
  };
  const TExpect expected[] = {
      {"t1", 5, 4.0 / 5},  {"t2", 4, 1},        {"t3", 4, 2},       {"t4", 3, 5.0 / 3}, {"t5", 2, 1},
      {"t6", 1, 1},        {"t7", 5, 5.0 / 5},  {"t8", 2, 2},       {"t9", 1, 1},       {"s1", 5, 24.0 / 5},
      {"s2", 5, 10.0 / 5}, {"s3", 5, 34.0 / 5}, {"n", 5, 24.0 / 5}, {"w", 2, 27.5},
  };
  // The order of the names follows the column order of the definition.
  QStringList names;
  for (const TNumericSummary& s : summary.Numeric) names << s.Name;
  // The variant (a coded choice), the answer set t10 and the group are no scores.
  EXPECT_EQ(names, QStringList({"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "s1", "s2", "s3", "n", "w"}));
  for (const TExpect& e : expected) {
    const TNumericSummary* s = NumericOf(summary, e.Name);
    ASSERT_NE(s, nullptr) << e.Name;
    EXPECT_EQ(s->WithResult, e.WithResult) << e.Name;
    EXPECT_EQ(s->Pupils, 6) << e.Name;
    EXPECT_DOUBLE_EQ(s->Share(), e.WithResult / 6.0) << e.Name;
    ASSERT_TRUE(s->Mean().has_value()) << e.Name;
    EXPECT_NEAR(*s->Mean(), e.Mean, 1e-12) << e.Name;
  }
  // A caption joins the merged upper header with the column's own header and a space ("Задания" +
  // "1"). Short holds the own header alone. A column spanning both title rows ("w") keeps its
  // single caption.
  EXPECT_EQ(NumericOf(summary, "t1")->Caption, "Задания 1");
  EXPECT_EQ(NumericOf(summary, "t1")->Short, "1");
  EXPECT_EQ(NumericOf(summary, "s1")->Caption, "Баллы Базовый");
  EXPECT_EQ(NumericOf(summary, "w")->Caption, "Вес");

  // The group column is the only level column. Groups of pupils 1 to 5 are 1,2,3,4,1, giving
  // counts {2,1,1,1}, and pupil 6, with no group, is counted in WithoutLevel.
  ASSERT_EQ(summary.Levels.size(), 1u);
  const TLevelSummary& groups = summary.Levels[0];
  EXPECT_EQ(groups.Name, "g");
  EXPECT_EQ(groups.Levels.size(), 4);
  EXPECT_EQ(groups.Levels[0], "1-базовый уровень не достигнут");
  EXPECT_EQ(groups.Counts, (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(groups.WithoutLevel, 1);
}

// The frame reads the view's unsaved values. After the two edits t1 has six results with a sum of
// 5, so its mean is 5/6. t9 loses its only result and so has no mean. s2 drops by 1 from 10 to 9.
// The groups become 1,1,3,4,1,1, giving {4,0,1,1} and no pupil without a level.
TEST_F(FormSummaryTest, TheFrameFollowsEditsBeforeSaveAndSavesAPicture) {
  TTALVEX_QBASE* view = MathClass();
  TFormSummaryFrame frame;
  ShowSummaryOf(frame, view);
  EXPECT_FALSE(frame.lNoNumbers->isVisible());
  EXPECT_TRUE(frame.chShares->isVisible());
  EXPECT_TRUE(frame.chLevels->isVisible());
  EXPECT_EQ(NumericOf(frame.Summary(), "t1")->WithResult, 5);

  // Pupil 6 gets task 1 and pupil 2 loses task 9: nothing saved yet.
  Enter(view, 5, "t1", "1");
  Enter(view, 1, "t9", "");
  // Events are processed before the frame is read, so updates it receives through the event loop
  // are applied first.
  QApplication::processEvents();
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(NumericOf(frame.Summary(), "t1")->WithResult, 6);
  EXPECT_NEAR(*NumericOf(frame.Summary(), "t1")->Mean(), 5.0 / 6, 1e-12);
  EXPECT_EQ(NumericOf(frame.Summary(), "t9")->WithResult, 0);
  EXPECT_FALSE(NumericOf(frame.Summary(), "t9")->Mean().has_value());
  // Pupil 2: base 5, advanced 3 now, so group 1 instead of 2; pupil 6: base
  // 1, no advanced task (read as 0 by the group's formula), so group 1.
  EXPECT_EQ(NumericOf(frame.Summary(), "s2")->Sum, 9);
  EXPECT_EQ(frame.Summary().Levels[0].Counts, (std::vector<int>{4, 0, 1, 1}));
  EXPECT_EQ(frame.Summary().Levels[0].WithoutLevel, 0);

  // The recorded file answer is a path without an extension, and the test expects the picture at
  // "summary.png". The image must match the frame's size in device pixels.
  TTempFolder folder;
  const QString picture = folder.File("summary.png");
  Recorded.Recorder.FileAnswers.push_back(folder.File("summary"));
  frame.btSavePicture->click();
  const QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), frame.size() * frame.devicePixelRatio());
  EXPECT_FALSE(image.allGray());  // the bars are coloured
  // When TALVEX_KEEP_SUMMARY is set, the picture is copied to that path. The old file is removed
  // first because QFile::copy does not overwrite an existing file.
  if (const QByteArray keep = qgetenv("TALVEX_KEEP_SUMMARY"); !keep.isEmpty()) {
    QFile::remove(QString::fromLocal8Bit(keep));
    QFile::copy(picture, QString::fromLocal8Bit(keep));
  }
}

// The only indicator column is the coded variant, so there are no numbers. The frame then shows
// the notice, hides both charts and disables saving. A null view must give the same notice.
TEST_F(FormSummaryTest, AFormWithoutNumbersSaysSo) {
  const QString definition = QStringLiteral(R"(<?xml version="1.0" encoding="windows-1251"?>
<root type="objs" formid="talv_09">
  <columns>
    <column name="idx" caption="№" width="30"/>
    <column name="caption" caption="Фамилия, имя" width="180"/>
    <column name="v" indicator="ind_talvo_2.1." width="90"/>
  </columns>
  <title fixcol="2" fixrow="0"><row idx="№" caption="Фамилия, имя" v="Вариант"/></title>
</root>
)");
  TTALVEX_QBASE* view = NewView(definition, NewClass("1Б", 2));
  Enter(view, 0, "v", "1");
  const TFormSummary summary = TFormSummary::Of(*view);
  EXPECT_FALSE(summary.HasNumbers());
  TFormSummaryFrame frame;
  frame.SetView(view);
  frame.show();
  EXPECT_TRUE(frame.lNoNumbers->isVisible());
  EXPECT_EQ(frame.lNoNumbers->text(), "В форме нет числовых граф: сводка не строится.");
  EXPECT_FALSE(frame.chShares->isVisible());
  EXPECT_FALSE(frame.chLevels->isVisible());
  EXPECT_FALSE(frame.btSavePicture->isEnabled());
  // Without a view: nothing to summarise either.
  frame.SetView(nullptr);
  EXPECT_TRUE(frame.lNoNumbers->isVisible());
}

namespace {
// Returns the chart's single series as bars. It returns null when there are none, more than one,
// or the series is not a QBarSeries.
QBarSeries* BarsOf(QChartView* chart) {
  const QList<QAbstractSeries*> series = chart->chart()->series();
  return series.size() == 1 ? qobject_cast<QBarSeries*>(series.front()) : nullptr;
}
// Returns the categories of the single horizontal category axis, or an empty list when there is no
// such axis.
QStringList CategoriesOf(QChartView* chart) {
  const QList<QAbstractAxis*> axes = chart->chart()->axes(Qt::Horizontal);
  auto* x = axes.size() == 1 ? qobject_cast<QBarCategoryAxis*>(axes.front()) : nullptr;
  return x ? x->categories() : QStringList();
}
}  // namespace

// Each QPointer turns null if its series is deleted, so the assertion after the edits, together
// with the identity checks, proves the series were updated in place. The share is drawn in percent
// with one decimal: 5/6 gives 83.3. After pupils 5 and 6 get 1 in t1, the bars show 100 and a mean
// of 6/6 = 1.
TEST_F(FormSummaryTest, AnEditChangesTheBarsInPlaceAndAnotherFormRebuildsThem) {
  TTALVEX_QBASE* view = MathClass();
  TFormSummaryFrame frame;
  ShowSummaryOf(frame, view);
  // Guarded: a rebuilt chart deletes its old series.
  QPointer<QBarSeries> shares = BarsOf(frame.chShares);
  QPointer<QBarSeries> means = BarsOf(frame.chMeans);
  QPointer<QBarSeries> levels = BarsOf(frame.chLevels);
  ASSERT_TRUE(shares && means && levels);
  const QStringList columns = CategoriesOf(frame.chMeans);
  const qsizetype t1 = columns.indexOf("1");
  ASSERT_GE(t1, 0);
  // The bars as drawn: 5 of 6 pupils (83.3 %) with a mean of 0.8.
  EXPECT_DOUBLE_EQ(shares->barSets()[0]->at(t1), 83.3);
  EXPECT_DOUBLE_EQ(means->barSets()[0]->at(t1), 0.8);

  Enter(view, 5, "t1", "1");
  Enter(view, 4, "t1", "1");
  QApplication::processEvents();
  // The same series carry the new values: 6 of 6, mean 1, the levels as counted.
  ASSERT_TRUE(shares && means && levels);
  EXPECT_EQ(BarsOf(frame.chShares), shares.data());
  EXPECT_EQ(BarsOf(frame.chMeans), means.data());
  EXPECT_EQ(BarsOf(frame.chLevels), levels.data());
  EXPECT_EQ(CategoriesOf(frame.chMeans), columns);
  EXPECT_DOUBLE_EQ(shares->barSets()[0]->at(t1), 100);
  EXPECT_DOUBLE_EQ(means->barSets()[0]->at(t1), 1);
  std::vector<double> drawnLevels;
  // Each level has its own bar set with a single value, and those values must equal the summary's
  // counts in order.
  for (QBarSet* set : levels->barSets()) drawnLevels.push_back(set->at(0));
  const std::vector<int>& counts = frame.Summary().Levels[0].Counts;
  EXPECT_EQ(drawnLevels, std::vector<double>(counts.begin(), counts.end()));

  // A form of other columns gets charts of its own columns.
  const QString twoTasks = QStringLiteral(R"(<?xml version="1.0" encoding="windows-1251"?>
<root type="objs" formid="talv_09">
  <columns>
    <column name="idx" caption="№" width="30"/>
    <column name="caption" caption="Фамилия, имя" width="180"/>
    <column name="a" indicator="ind_talvo_2.2.1." width="40"/>
    <column name="b" indicator="ind_talvo_2.2.2." width="40"/>
  </columns>
  <title fixcol="2" fixrow="0"><row idx="№" caption="Фамилия, имя" a="А" b="Б"/></title>
</root>
)");
  // Switching to another form rebuilds the charts from that form's own columns. Pupil 1 of 2 has
  // "a", so the shares are 50 and 0. That form has no level column, so the level chart is hidden.
  TTALVEX_QBASE* other = NewView(twoTasks, NewClass("1Б", 2));
  Enter(other, 0, "a", "1");
  frame.SetView(other);
  EXPECT_EQ(CategoriesOf(frame.chMeans), QStringList({"А", "Б"}));
  ASSERT_NE(BarsOf(frame.chShares), nullptr);
  EXPECT_EQ(BarsOf(frame.chShares)->barSets()[0]->count(), 2);
  EXPECT_DOUBLE_EQ(BarsOf(frame.chShares)->barSets()[0]->at(0), 50);
  EXPECT_DOUBLE_EQ(BarsOf(frame.chShares)->barSets()[0]->at(1), 0);
  EXPECT_FALSE(frame.chLevels->isVisible());
}

// Expected rules: headers of up to five characters stay as they are. Multi-word headers become
// initials, keeping a leading "%". Long single words are cut to four letters plus a dot, after
// trimming spaces. A label that repeats an earlier one becomes "№" with its one-based position:
// the second "ОБ" becomes "№2" and the second "1" becomes "№4".
TEST(ChartLabels, EveryBarNamedInFiveCharactersAtMost) {
  const struct {
    QStringList headers;
    QStringList labels;
  } cases[] = {
      {{"1", "2.1", "Итого"}, {"1", "2.1", "Итого"}},
      {{"Балл: базовый", "Балл: повышенный", "Общий балл", "% от макс. балла"}, {"ББ", "БП", "ОБ", "%ОМБ"}},
      {{"Здоровье", "Аккуратность", " Группа  "}, {"Здор.", "Акку.", "Груп."}},
      {{"Общий балл", "Общие баллы", "1", "1"}, {"ОБ", "№2", "1", "№4"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartLabels(c.headers), c.labels) << c.headers.join(" | ");
}
