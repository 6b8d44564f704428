#include <QDateTime>

#include "StoreFixture.h"
#include "store/uKeptProgress.h"
#include "store/uSendRecords.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QDateTime At(int hour, int minute) { return QDateTime(QDate(2018, 4, 20), QTime(hour, minute)); }
}  // namespace

class KeptProgressTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Open();
  }
};

// The engine's sums of a class's value rows are exactly what reading the rows
// adds up (a kept count is reused only when the two agree), and every entry,
// change and clearing moves them.
TEST_F(KeptProgressTest, TheEnginesSumsAreWhatReadingTheRowsAddsUp) {
  const int period = 18204;
  TDObject* cls = Object("cls_100_1a");
  TDObject* pupil = Class("objects.EduStudent")->NewObject(u"std_in"_s);
  Store->AddRelation(u"is_student_of"_s, pupil, cls, QDate(2017, 9, 1));
  const QDate on(2018, 4, 1);
  const auto sums = [&] { return ClassValuesSum(*Store, u"is_student_of"_s, cls->Id, on, period); };
  const auto read = [&] { return MemberValues(*Store, u"is_student_of"_s, cls->Id, on, period).Sums; };

  struct TStep {
    const char* What;
    int Indicator, Object;
    double Value;
    bool Clear;
  };
  const TStep steps[] = {
      {"nothing entered", 0, 0, 0, false},
      {"a first entry", 101, pupil->Id, 3.25, false},
      {"a change", 101, pupil->Id, -4, false},
      {"a clearing", 101, pupil->Id, 0, true},
      {"the class's own value", 102, cls->Id, 7, false},
      {"another indicator's value", 103, pupil->Id, 1e9, false},
  };
  QString before;
  int minute = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    if (step.Indicator)
      Store->SetIndicatorValue(step.Indicator, step.Object, period, 1, At(9, ++minute), step.Value, step.Clear);
    const TClassSums engine = sums();
    EXPECT_EQ(engine.Text(), read().Text());
    EXPECT_NE(engine.Text(), before);
    before = engine.Text();
  }
  const TClassSums last = sums();
  EXPECT_EQ(last.Pupils.Rows, 4);  // the entry, its two replaced values, the other indicator
  EXPECT_EQ(last.Own.Rows, 1);
  EXPECT_EQ(last.Pupils.Least, -4);  // history rows count too; the cleared row holds no number
  EXPECT_EQ(last.Pupils.Greatest, 1e9);
}

// Kept cells come back as stored; inside another unit of work nothing is
// stored, so that the shortcut can never undo what that unit does.
TEST_F(KeptProgressTest, CellsComeBackAsKeptAndAreNotKeptInsideAnotherUnit) {
  const TKeptCell cell{u"stamp-1"_s, 3, 2, 1, 4, false, 77, u"ind_1"_s, At(10, 30)};
  const TKeptCell questionnaire{u"stamp-2"_s, 0, 1, 0, 0, true, 0, QString(), QDateTime()};
  ASSERT_TRUE(KeepCells(*Store, u"p_id2"_s, 18204, {{5, u"talv_02"_s, cell}, {5, u"talv_09"_s, questionnaire}}));
  TKeptCells expected = {{{5, u"talv_02"_s}, cell}, {{5, u"talv_09"_s}, questionnaire}};
  EXPECT_EQ(KeptCells(*Store, u"p_id2"_s, 18204), expected);
  EXPECT_TRUE(KeptCells(*Store, u"p_id2"_s, 18205).empty());

  TKeptCell changed = cell;
  changed.Complete = 9;
  bool kept = true;
  Store->InTransaction([&] { kept = KeepCells(*Store, u"p_id2"_s, 18204, {{5, u"talv_02"_s, changed}}); });
  EXPECT_FALSE(kept);
  EXPECT_EQ(KeptCells(*Store, u"p_id2"_s, 18204), expected);
}
