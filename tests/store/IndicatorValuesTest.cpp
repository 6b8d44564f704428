/*
 * Checks how the store keeps indicator values in TB_INDICATORS. For an indicator, object, period
 * and data kind there is one current row, whose UPDATED stays at 01.01.1900. Replacing the value
 * stamps the old row's UPDATED with the moment of the change, so the rows form a history. The
 * fixture takes the Id of ind_t.1. and a new pupil; Set writes for that pair in period 18204, data
 * kind 1. Rows reads the pair back ordered by UPDATED, then INSDATE, so the current row comes
 * first.
 */
#include <QDateTime>
#include <QLocale>

#include "StoreFixture.h"
#include "catalogue/uPeriodsManager.h"

namespace {
// One row as read back: the value, which may be null, and its entry and replacement moments
// formatted as text.
struct TRow {
  QVariant Value;
  QString InsDate;
  QString Updated;
};
}  // namespace

class IndicatorValuesTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Open();
    // ind_t.1. is an indicator object from the test definitions; its Id is used as IND.
    Ind = Object("ind_t.1.")->Id;
    // A new pupil per test, so the pair starts with no rows.
    Pupil = Class("objects.EduStudent")->NewObject("std_v")->Id;
  }
  std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    Store->CloseQuery();
    auto data = Store->GetData(QString("select INDVALUE, INSDATE, UPDATED from TB_INDICATORS where IND=%1 and OBJ=%2 "
                                       "order by UPDATED, INSDATE")
                                   .arg(Ind)
                                   .arg(Pupil));
    // FormatMoment drops a zero time: T3, at midnight, prints as 12.04.2018, while T1 prints as
    // 10.04.2018 10:05:00.
    for (data->First(); !data->Eof(); data->Next())
      rows.push_back({Store->FieldAsVariant("INDVALUE", data.get()),
                      FormatMoment(FromDateTime(Store->FieldAsDateTime("INSDATE", data.get()))),
                      FormatMoment(FromDateTime(Store->FieldAsDateTime("UPDATED", data.get())))});
    return rows;
  }
  // isNull true clears the value instead of writing value.
  void Set(const QDateTime& moment, double value, bool isNull = false) {
    Store->SetIndicatorValue(Ind, Pupil, 18204, 1, moment, value, isNull);
  }
  int Ind = 0;
  int Pupil = 0;
  // T3 is exactly midnight, which shows in how its rows are formatted.
  const QDateTime T1{QDate(2018, 4, 10), QTime(10, 5)};
  const QDateTime T2{QDate(2018, 4, 11), QTime(9, 0)};
  const QDateTime T3{QDate(2018, 4, 12), QTime(0, 0)};
};

TEST_F(IndicatorValuesTest, HistoryOfOneValue) {
  Set(T1, 0, true);
  EXPECT_TRUE(Rows().empty());  // a first entry without a value writes nothing

  // The first real value makes one current row: INSDATE is its moment and UPDATED keeps the
  // 01.01.1900 marker.
  Set(T1, 3);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Value.toDouble(), 3);
  EXPECT_EQ(rows[0].InsDate, "10.04.2018 10:05:00");
  EXPECT_EQ(rows[0].Updated, "01.01.1900");

  Set(T2, 3);  // the same value keeps its entry moment
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].InsDate, "10.04.2018 10:05:00");

  // A different value adds a current row at T2 and closes the old one with UPDATED T2, giving [4
  // current, 3 closed at T2].
  Set(T2, 4);
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Value.toDouble(), 4);
  EXPECT_EQ(rows[0].InsDate, "11.04.2018 09:00:00");
  EXPECT_EQ(rows[0].Updated, "01.01.1900");
  EXPECT_EQ(rows[1].Value.toDouble(), 3);
  EXPECT_EQ(rows[1].InsDate, "10.04.2018 10:05:00");
  EXPECT_EQ(rows[1].Updated, "11.04.2018 09:00:00");

  // Clearing after a value adds a null row and closes 4 at T3, giving three rows with the null one
  // first.
  Set(T3, 0, true);  // cleared
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].Value.isNull());
  EXPECT_EQ(rows[0].InsDate, "12.04.2018");
  EXPECT_EQ(rows[2].Value.toDouble(), 4);
  EXPECT_EQ(rows[2].Updated, "12.04.2018");
}

// Under a comma-decimal locale, values still travel as statement parameters. Repeating 2.5 runs no
// statement, and 2.75 runs one UPDATE and one INSERT without the number in the SQL text.
TEST_F(IndicatorValuesTest, ValuesTravelAsParametersWhateverTheLocale) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German));
  Set(T1, 2.5);
  QStringList statements;
  Store->OnLogLine = [&](const QString& line) {
    if (line.startsWith("Exec")) statements << line;
  };
  Set(T2, 2.5);
  // An equal value at a later moment executes nothing at all.
  EXPECT_TRUE(statements.isEmpty());
  Set(T2, 2.75);
  Store->OnLogLine = nullptr;
  QLocale::setDefault(saved);
  ASSERT_EQ(statements.size(), 2);
  EXPECT_TRUE(statements[0].startsWith("Exec ( UPDATE TB_INDICATORS SET INDVALUE=?, INSDATE=? WHERE"));
  EXPECT_TRUE(statements[1].startsWith("Exec ( INSERT INTO TB_INDICATORS"));
  EXPECT_FALSE(statements.join(' ').contains("2.75 "));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Value.toDouble(), 2.75);
  EXPECT_EQ(rows[0].Updated, "01.01.1900");
  EXPECT_EQ(rows[1].Value.toDouble(), 2.5);
  EXPECT_EQ(rows[1].InsDate, "10.04.2018 10:05:00");
  EXPECT_EQ(rows[1].Updated, "11.04.2018 09:00:00");
}

// QueryIndicators answers with the current non-null values for every pair of the asked indicators
// and objects, not only the asked pairs, and writes numbers with a comma.
TEST_F(IndicatorValuesTest, QueryAnswersTheCrossProductWithoutNulls) {
  const int other = Class("objects.EduStudent")->NewObject("std_w")->Id;
  const int ind2 = Object("ind_t.2.")->Id;
  Set(T1, 2.5);
  Store->SetIndicatorValue(ind2, other, 18204, 1, T1, 1, false);
  Store->SetIndicatorValue(ind2, Pupil, 18204, 1, T1, 7, false);
  Store->SetIndicatorValue(Ind, other, 18204, 1, T1, 5, false);
  Store->SetIndicatorValue(Ind, other, 18204, 1, T2, 0, true);  // now NULL
  const QString query =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n\t<query>\n\t\t<indsdata>"
      "\n\t\t\t<item i=\"ind_t.1.\" o=\"std_v\" p=\"month_2018_4\" dk=\"1\"/>"
      "\n\t\t\t<item i=\"ind_t.2.\" o=\"std_w\" p=\"month_2018_4\" dk=\"1\"/>"
      "\n\t\t\t<item i=\"ind_t.2.\" o=\"nobody\" p=\"month_2018_4\" dk=\"1\"/>"
      "\n\t\t</indsdata>\n\t</query>\n</root>";
  const QString answer = Store->QueryIndicators(query);
  EXPECT_TRUE(answer.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>"));
  EXPECT_TRUE(answer.endsWith("\n</root>"));
  // The value is written 2,5 and vd carries the entry date of T1.
  EXPECT_TRUE(answer.contains(
      "\n\t<item i=\"ind_t.1.\" o=\"std_v\" p=\"month_2018_4\" dk=\"1\" v=\"2,5\" vd=\"10.04.2018\"/>"));
  EXPECT_TRUE(answer.contains("i=\"ind_t.2.\" o=\"std_w\" p=\"month_2018_4\" dk=\"1\" v=\"1\""));
  EXPECT_TRUE(answer.contains("i=\"ind_t.2.\" o=\"std_v\""));   // not asked for, but in the cross product
  EXPECT_FALSE(answer.contains("i=\"ind_t.1.\" o=\"std_w\""));  // NULL left out
  // Of the 2×3 indicator and object pairs, ind_t.1. for std_w is NULL and nobody has no values,
  // which leaves 3 items.
  EXPECT_EQ(answer.count("<item"), 3);

  // Queries that match nothing give an empty string rather than an empty document. These are an
  // unknown indicator and object, a period or data kind without values, and a document without
  // indsdata or query.
  const struct {
    const char* query;
  } empty[] = {
      {"<root><query><indsdata><item i=\"x\" o=\"y\" p=\"month_2018_4\" dk=\"1\"/></indsdata></query></root>"},
      {"<root><query><indsdata><item i=\"ind_t.1.\" o=\"std_v\" p=\"month_2031_4\" "
       "dk=\"1\"/></indsdata></query></root>"},
      {"<root><query><indsdata><item i=\"ind_t.1.\" o=\"std_v\" p=\"month_2018_4\" "
       "dk=\"9\"/></indsdata></query></root>"},
      {"<root><query/></root>"},
      {"<root/>"},
  };
  for (const auto& c : empty) EXPECT_EQ(Store->QueryIndicators(c.query), "") << c.query;
}

// IndicatorValues reads current non-null values for every combination of the given indicators,
// objects and data kinds in one period, keyed by TIndicatorKey.
TEST_F(IndicatorValuesTest, TypedValuesOfObjectsForAPeriodWithoutNulls) {
  const int other = Class("objects.EduStudent")->NewObject("std_w")->Id;
  const int ind2 = Object("ind_t.2.")->Id;
  Set(T1, 2.5);
  // 0.1 + 0.2 is not exactly 0.3, so the equality check shows the double comes back without
  // rounding.
  Set(T2, 0.1 + 0.2);  // the present value, exactly as stored
  Store->SetIndicatorValue(ind2, other, 18204, 1, T1, 1, false);
  Store->SetIndicatorValue(Ind, other, 18204, 1, T1, 5, false);
  Store->SetIndicatorValue(Ind, other, 18204, 1, T2, 0, true);   // now NULL
  Store->SetIndicatorValue(Ind, other, 18205, 1, T1, 9, false);  // another period
  Store->SetIndicatorValue(Ind, other, 18204, 2, T1, 8, false);  // another data kind
  // Two keys remain. Ind with other is now NULL, and the 9 and 8 belong to another period and data
  // kind.
  const std::map<TIndicatorKey, double> values = Store->IndicatorValues({Ind, ind2}, {Pupil, other}, 18204, {1});
  const std::map<TIndicatorKey, double> expected = {{{Ind, Pupil, 18204, 1}, 0.1 + 0.2}, {{ind2, other, 18204, 1}, 1}};
  EXPECT_EQ(values, expected);
  struct Case {
    std::vector<int> Indicators, Objects, Kinds;
  };
  // An empty list of indicators, objects or data kinds gives an empty map.
  for (const Case& c : {Case{{}, {Pupil}, {1}}, Case{{Ind}, {}, {1}}, Case{{Ind}, {Pupil}, {}}})
    EXPECT_TRUE(Store->IndicatorValues(c.Indicators, c.Objects, 18204, c.Kinds).empty());
}

// IndicatorHistory lists the replaced values of one key, newest first, each with the moment it was
// entered and the moment it was replaced; the current value is not listed.
TEST_F(IndicatorValuesTest, HistoryOfAValueNewestFirstWithItsDates) {
  const QDateTime T4{QDate(2018, 4, 12), QTime(15, 30, 20)};
  Set(T1, 3);
  Set(T2, 4);
  Set(T3, 0, true);
  // T4 makes 5 the current value, so the history holds the three rows before it.
  Set(T4, 5);
  const auto history = Store->IndicatorHistory(Ind, Pupil, 18204, 1);
  struct TExpect {
    bool IsNull;
    double Value;
    QDateTime Entered, Replaced;
  };
  const TExpect expected[] = {
      {true, 0, T3, T4},   // cleared on the 12th, replaced by 5
      {false, 4, T2, T3},  // entered on the 11th, cleared on the 12th
      {false, 3, T1, T2},
  };
  ASSERT_EQ(history.size(), std::size(expected));
  for (size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(history[i].IsNull, expected[i].IsNull) << i;
    // A null entry's Value is not compared.
    if (!expected[i].IsNull) {
      EXPECT_EQ(history[i].Value, expected[i].Value) << i;
    }
    EXPECT_EQ(history[i].Entered, expected[i].Entered) << i;
    EXPECT_EQ(history[i].Replaced, expected[i].Replaced) << i;
  }
  // Other keys have none; only keys with earlier values are marked.
  EXPECT_TRUE(Store->IndicatorHistory(Ind, Pupil, 18204, 2).empty());
  EXPECT_TRUE(Store->IndicatorHistory(Ind, Pupil, 18205, 1).empty());
  const int other = Class("objects.EduStudent")->NewObject("std_w")->Id;
  Store->SetIndicatorValue(Ind, other, 18204, 1, T1, 1, false);  // one value, no history
  Store->SetIndicatorValue(Ind, Pupil, 18204, 2, T1, 1, false);
  Store->SetIndicatorValue(Ind, Pupil, 18204, 2, T2, 2, false);  // a second key with history
  // Only keys with at least one replaced value are returned; other has a single value and is left
  // out.
  EXPECT_EQ(Store->IndicatorKeysWithHistory({Pupil, other}, 18204),
            (std::set<TIndicatorKey>{{Ind, Pupil, 18204, 1}, {Ind, Pupil, 18204, 2}}));
  EXPECT_TRUE(Store->IndicatorKeysWithHistory({other}, 18204).empty());
  EXPECT_TRUE(Store->IndicatorKeysWithHistory({Pupil}, 18205).empty());
  // An empty object list gives an empty set.
  EXPECT_TRUE(Store->IndicatorKeysWithHistory({}, 18204).empty());
}
