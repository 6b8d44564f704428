#include <QDateTime>

#include "StoreFixture.h"
#include "store/uSendRecords.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QDateTime At(int hour, int minute, int second = 0, int msec = 0) {
  return QDateTime(QDate(2018, 4, 20), QTime(hour, minute, second, msec));
}
}  // namespace

class SendRecordsTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Open();
  }
};

// A database from before the record gets its table at the next start; what
// is recorded stays across restarts; a second send of a form replaces its moment.
TEST_F(SendRecordsTest, OlderDatabaseGetsTheTableAndRecordsSurviveRestarts) {
  EXPECT_TRUE(HasSendRecordTable(*Store));
  Store->ExecDirect(u"DROP TABLE TB_SENT_FORMS"_s);
  ASSERT_FALSE(HasSendRecordTable(*Store));
  Open();
  ASSERT_TRUE(HasSendRecordTable(*Store));

  RecordSend(*Store, u"p_test"_s, 7, 18204, {u"talv_02"_s, u"talv_03"_s}, At(10, 5, 30, 750));
  RecordSend(*Store, u"p_test"_s, 8, 18204, {u"talv_02"_s}, At(11, 0));
  RecordSend(*Store, u"p_test"_s, 7, 18203, {u"talv_02"_s}, At(9, 0));   // another period
  RecordSend(*Store, u"p_other"_s, 7, 18204, {u"talv_02"_s}, At(9, 0));  // another process
  RecordSend(*Store, u"p_test"_s, 7, 18204, {u"talv_03"_s}, At(12, 15));
  Open();

  const TSendMoments expected = {
      {{7, u"talv_02"_s}, At(10, 5, 30)}, {{7, u"talv_03"_s}, At(12, 15)}, {{8, u"talv_02"_s}, At(11, 0)}};
  EXPECT_EQ(SendMoments(*Store, u"p_test"_s, 18204), expected);
  EXPECT_TRUE(SendMoments(*Store, u"p_test"_s, 18205).empty());
}

// The current numbers of the objects given, and the newest change per
// indicator: a first entry, a change (its history row), a clearing; other
// objects and periods do not count.
TEST_F(SendRecordsTest, ClassValuesAndTheirLatestChanges) {
  const int period = 18204;
  Store->SetIndicatorValue(101, 1, period, 1, At(9, 0), 3, false);
  Store->SetIndicatorValue(101, 1, period, 1, At(10, 0), 4, false);  // changed: 3 becomes history
  Store->SetIndicatorValue(101, 2, period, 1, At(9, 30), 5, false);
  Store->SetIndicatorValue(102, 2, period, 1, At(9, 0), 1, false);
  Store->SetIndicatorValue(102, 2, period, 1, At(11, 0), 0, true);       // cleared
  Store->SetIndicatorValue(103, 3, period, 1, At(12, 0), 1, false);      // an object not asked about
  Store->SetIndicatorValue(101, 1, period + 1, 1, At(13, 0), 1, false);  // another period
  Store->SetIndicatorValue(101, 2, period, 1, At(14, 0), 5, false);      // the same value again: no change

  const TClassValues values = ClassValues(*Store, {1, 2}, period);
  const std::map<int, QDateTime> changes = {{101, At(10, 0)}, {102, At(11, 0)}};
  EXPECT_EQ(values.LatestChanges, changes);
  const std::map<std::tuple<int, int, int, int>, double> current = {{{101, 1, period, 1}, 4}, {{101, 2, period, 1}, 5}};
  EXPECT_EQ(values.Current, current);
  EXPECT_TRUE(ClassValues(*Store, {}, period).Current.empty());
}

// Read through the relations: the values of the class and of its pupils on
// the date, not those of a pupil who left before it, of a deleted pupil nor
// of another class's.
TEST_F(SendRecordsTest, MemberValuesJoinTheClassesPupils) {
  const int period = 18204;
  TDObject* cls = Object("cls_100_1a");
  TDObject* other = Class("objects.EduClass")->NewObject(u"cls_100_1b"_s);
  TDObject* pupil = Class("objects.EduStudent")->NewObject(u"std_in"_s);
  TDObject* gone = Class("objects.EduStudent")->NewObject(u"std_gone"_s);
  TDObject* elsewhere = Class("objects.EduStudent")->NewObject(u"std_elsewhere"_s);
  TDObject* deleted = Class("objects.EduStudent")->NewObject(u"std_deleted"_s);
  const QDate sep1(2017, 9, 1);
  Store->AddRelation(u"is_student_of"_s, deleted, cls, sep1);
  Store->SetIndicatorValue(101, deleted->Id, period, 1, At(15, 0), 2, false);
  Store->DisableObject(deleted);
  Store->AddRelation(u"is_student_of"_s, pupil, cls, sep1);
  Store->AddRelation(u"is_student_of"_s, gone, cls, sep1);
  Store->EndRelation(u"is_student_of"_s, gone, cls, QDate(2017, 10, 1), QDate(2017, 9, 15));
  Store->AddRelation(u"is_student_of"_s, elsewhere, other, sep1);
  Store->SetIndicatorValue(101, pupil->Id, period, 1, At(9, 0), 3, false);
  Store->SetIndicatorValue(101, pupil->Id, period, 1, At(10, 0), 4, false);
  Store->SetIndicatorValue(102, cls->Id, period, 1, At(11, 0), 7, false);
  Store->SetIndicatorValue(101, gone->Id, period, 1, At(12, 0), 9, false);
  Store->SetIndicatorValue(101, elsewhere->Id, period, 1, At(13, 0), 9, false);
  Store->SetIndicatorValue(101, pupil->Id, period + 1, 1, At(14, 0), 1, false);

  const TClassValues values = MemberValues(*Store, u"is_student_of"_s, cls->Id, QDate(2018, 4, 1), period);
  const std::map<std::tuple<int, int, int, int>, double> current = {{{101, pupil->Id, period, 1}, 4},
                                                                    {{102, cls->Id, period, 1}, 7}};
  EXPECT_EQ(values.Current, current);
  const std::map<int, QDateTime> changes = {{101, At(10, 0)}, {102, At(11, 0)}};
  EXPECT_EQ(values.LatestChanges, changes);
  // Before the pupil who left had gone, that pupil's values count too.
  EXPECT_EQ(MemberValues(*Store, u"is_student_of"_s, cls->Id, QDate(2017, 9, 20), period).Current.size(), 3u);
  EXPECT_TRUE(MemberValues(*Store, u"is_student_of"_s, other->Id, QDate(2018, 4, 1), period + 1).Current.empty());
}
