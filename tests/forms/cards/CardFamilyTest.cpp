/*
 * Checks every input card against the shipped class-definition documents, parameterised over the
 * kCards table: a card's title, its indicator list and count, and the control kind of each
 * indicator are compared with the document's types, code books and ranges. Values are driven both
 * through SetValue/GetValue and through clicks on the controls, with the coding of each radio
 * group (plain, shifted to start at code 1, or reversed) worked out per indicator. Further tests
 * check the key dispatch, the widgets of single cards, and that each catalogue form item with an
 * input card answers its form definition's indicator columns in order. Each test builds its own
 * card with InitializedCard, so tests share no state.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include "CardTestSupport.h"
#include "TestSupport.h"
#include "forms/cards/uInputCards.h"
#include "forms/wCardControls.h"
#include "forms/wRadioSelectorFrame.h"
#include "platform/uResources.h"
#include "platform/uXml.h"

// Every card of the family against the shipped class-definition documents:
// its indicators, its controls, and the values they read and show.
namespace {

// One parameter of the card suite: the dispatch key, the expected window title, the expected
// number of indicators, and the indicators whose radio groups store codes in reverse of their item
// order.
struct TCardCase {
  const char* Key;
  const char* Caption;
  int Count;
  QStringList Reversed;  // indicators shown last code first
};

// Lets gtest print a case by its key, so a failing run names the card rather than dumping the
// struct.
void PrintTo(const TCardCase& c, std::ostream* out) { *out << c.Key; }

// Order matters: the dispatch test compares InputCardKeys() with these keys in this sequence, and
// the instantiation names each test after its Key.
const TCardCase kCards[] = {
    {"id1_1st", "Форма \"Карта первоклассника\"", 47, {}},
    {"id2_2st", "Форма \"Карта учащегося 2-го класса\"", 48, {}},
    {"id3_3st", "Форма \"Карта учащегося 3-го класса\"", 48, {}},
    {"sd_1st", "Форма \"Карта первоклассника\"", 36, {}},
    {"id1_parents", "Форма \"Анкета родителей\"", 84, {"ind_talvo_8.6.", "ind_talvo_8.7.", "ind_talvo_8.19."}},
    {"id2_parents", "Форма \"Анкета родителей\"", 89, {"ind_talvo_8.6.", "ind_talvo_8.7.", "ind_talvo_8.21.1."}},
    {"id3_parents", "Форма \"Анкета родителей\"", 95, {"ind_talvo_8.6.", "ind_talvo_8.7."}},
    {"sd_parents",
     "Форма \"Анкета родителей\"",
     111,
     {"ind_sd_talvo_8.7.", "ind_sd_talvo_8.20.", "ind_sd_talvo_8.22."}},
    {"id2_2st_a", "Анкета учащегося 2-го класса", 21, {}},
    {"id3_3st_a", "Анкета учащегося 3-го класса", 21, {}},
    {"id1_selfy", "Бланк \"Самооценка\"", 12, {}},
};

// A document type "code:<book>" names its code book, e.g. "code:bool" gives "bool"; any other
// type, such as "integer", gives an empty string.
QString BookOf(const QString& type) { return type.startsWith("code:") ? type.mid(5) : QString(); }

// The values an indicator can hold through its card, from its document type.
QList<TFormValue> ValidValues(TSetParamsForm& card, const TCardIndicators& doc, const QString& indicator) {
  // Radio and scale controls accept every code of the indicator's book, check boxes 0 and 1, and
  // number fields the two range ends and the midpoint, e.g. Min 0 and Max 30 give 0, 15, 30. An
  // indicator without a control gives an empty list, which the round-trip test rejects.
  QList<TFormValue> values;
  switch (KindOf(card, indicator)) {
    case TControlKind::Radio:
    case TControlKind::Scale:
      for (int code : doc.BookCodes.at(BookOf(doc.ByName.at(indicator).Type))) values << TFormValue::Number(code);
      break;
    case TControlKind::Check: values << TFormValue::Number(0) << TFormValue::Number(1); break;
    case TControlKind::Number: {
      const auto& range = doc.ByName.at(indicator);
      // an empty field is no answer; 0 is a number like any other
      values << TFormValue::Number(range.Min) << TFormValue::Number((range.Min + range.Max) / 2)
             << TFormValue::Number(range.Max);
      break;
    }
    case TControlKind::None: break;
  }
  return values;
}

// What an unanswered control reads.
TFormValue Unanswered(TSetParamsForm& card, const TCardCase& c, const QString& indicator) {
  // A check box reads 0 when unanswered, a reversed radio group reads cleared, and every other
  // control reads absent; the tests expect this both after SetValue(Cleared) and after
  // ResetControls.
  if (KindOf(card, indicator) == TControlKind::Check) return TFormValue::Number(0);
  if (c.Reversed.contains(indicator)) return TFormValue::Cleared();
  return TFormValue::Absent();
}

// Each TEST_P below runs once for every entry of kCards.
class CardFamilyTest : public ::testing::TestWithParam<TCardCase> {};

TEST_P(CardFamilyTest, CaptionAndIndicatorsMatchTheClassDocument) {
  const TCardCase& c = GetParam();
  auto card = InitializedCard(c.Key);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->windowTitle(), QString(c.Caption));
  // Both the count and the order of the indicators must match the shipped document.
  EXPECT_EQ(card->Indicators().size(), c.Count);
  EXPECT_EQ(card->Indicators(), ShippedIndicatorsOf(c.Key).Names);
  EXPECT_EQ(card->btOk->text(), QString("   Принять"));
  EXPECT_EQ(card->btCancel->text(), QString("   Отмена"));
}

TEST_P(CardFamilyTest, ControlsAgreeWithTheIndicatorTypes) {
  const TCardCase& c = GetParam();
  auto card = InitializedCard(c.Key);
  const TCardIndicators doc = ShippedIndicatorsOf(c.Key);
  for (const QString& name : card->Indicators()) {
    SCOPED_TRACE(name.toStdString());
    const auto& indicator = doc.ByName.at(name);
    const QString book = BookOf(indicator.Type);
    switch (KindOf(*card, name)) {
      case TControlKind::Radio: {
        // ASSERT inside the loop ends the whole test, so one radio indicator without a code book
        // hides the checks of all later indicators.
        ASSERT_TRUE(doc.Books.count(book)) << indicator.Type.toStdString();
        auto* group = dynamic_cast<TRadioGroup*>(card->Control(name));
        EXPECT_EQ(group->Count(), doc.Books.at(book).size());
        const QList<int> codes = doc.BookCodes.at(book);
        // Reversed is taken first, from the case's list; otherwise a shifted type gives Shifted,
        // and every other type gives Plain.
        const TCoding expected = c.Reversed.contains(name)       ? TCoding::Reversed
                                 : IsShiftedType(indicator.Type) ? TCoding::Shifted
                                                                 : TCoding::Plain;
        EXPECT_EQ(card->Coding(name), expected);
        // the positions of the group cover exactly the book's codes
        EXPECT_EQ(codes.front(), expected == TCoding::Shifted ? 1 : 0);
        EXPECT_EQ(codes.back() - codes.front() + 1, codes.size());
        break;
      }
      case TControlKind::Check: EXPECT_EQ(indicator.Type, QString("code:bool")); break;
      case TControlKind::Number: {
        auto* field = dynamic_cast<TNumberField*>(card->Control(name));
        EXPECT_EQ(indicator.Type, QString("integer"));
        // A number field needs a document range to compare its limits with; without one the whole
        // test stops here.
        ASSERT_TRUE(indicator.HasRange);
        EXPECT_EQ(field->Minimum(), indicator.Min);
        EXPECT_EQ(field->Maximum(), indicator.Max);
        break;
      }
      case TControlKind::Scale:
        // Only these two book types may be shown as a scale frame.
        EXPECT_TRUE(indicator.Type == "code:selfy_scale" || indicator.Type == "code:choice_12")
            << indicator.Type.toStdString();
        break;
      case TControlKind::None: ADD_FAILURE() << "no control";
    }
  }
}

TEST_P(CardFamilyTest, SetValueThenGetValueGivesEveryValueBack) {
  const TCardCase& c = GetParam();
  auto card = InitializedCard(c.Key);
  const TCardIndicators doc = ShippedIndicatorsOf(c.Key);
  for (const QString& name : card->Indicators()) {
    SCOPED_TRACE(name.toStdString());
    const QList<TFormValue> values = ValidValues(*card, doc, name);
    // An empty list means the indicator has no control on the card.
    ASSERT_FALSE(values.isEmpty());
    for (const TFormValue& value : values) {
      card->SetValue(name, value);
      EXPECT_EQ(card->GetValue(name), value) << value.AsNumber();
    }
    // After the values, a clear must leave the control in exactly the state that Unanswered
    // predicts.
    card->SetValue(name, TFormValue::Cleared());
    EXPECT_EQ(card->GetValue(name), Unanswered(*card, c, name));
  }
  // the whole card at once: no two indicators share a control
  for (bool last : {false, true}) {
    std::map<QString, TFormValue> set;
    for (const QString& name : card->Indicators()) {
      const QList<TFormValue> values = ValidValues(*card, doc, name);
      // The first pass sets every indicator to its first valid value and the second to its last;
      // had two indicators one control, the later SetValue would overwrite the earlier and the
      // read-back would differ.
      set[name] = last ? values.back() : values.front();
      card->SetValue(name, set[name]);
    }
    for (const QString& name : card->Indicators()) EXPECT_EQ(card->GetValue(name), set[name]) << name.toStdString();
  }
  // an indicator of another card has no control here
  card->SetValue("ind_talvo_2.2.1.", TFormValue::Number(1));
  EXPECT_TRUE(card->GetValue("ind_talvo_2.2.1.").IsAbsent());
}

TEST_P(CardFamilyTest, ControlsSetByHandGiveTheCodes) {
  const TCardCase& c = GetParam();
  auto card = InitializedCard(c.Key);
  const TCardIndicators doc = ShippedIndicatorsOf(c.Key);
  // Starts from an unanswered, visible card; it is hidden again at the end.
  card->ResetControls();
  card->show();
  for (const QString& name : card->Indicators()) {
    SCOPED_TRACE(name.toStdString());
    const QString type = doc.ByName.at(name).Type;
    switch (KindOf(*card, name)) {
      case TControlKind::Radio: {
        auto* group = dynamic_cast<TRadioGroup*>(card->Control(name));
        const int n = group->Count();
        for (int i = 0; i < n; ++i) {
          group->Button(i)->click();
          // A reversed group of three items reads 2, 1, 0 for items 0, 1, 2; a shifted group reads
          // i + 1; a plain one reads i.
          const int code = c.Reversed.contains(name) ? n - 1 - i : IsShiftedType(type) ? i + 1 : i;
          EXPECT_EQ(card->GetValue(name), TFormValue::Number(code)) << "item " << i;
        }
        break;
      }
      case TControlKind::Check: {
        auto* box = dynamic_cast<QCheckBox*>(card->Control(name));
        box->click();
        EXPECT_EQ(card->GetValue(name), TFormValue::Number(1));
        box->click();
        EXPECT_EQ(card->GetValue(name), TFormValue::Number(0));
        break;
      }
      case TControlKind::Number: {
        auto* field = dynamic_cast<TNumberField*>(card->Control(name));
        // The maximum is typed key by key into the edit; clearing the edit afterwards must read
        // absent, not 0.
        QTest::keyClicks(field->Edit(), QString::number(field->Maximum()));
        EXPECT_EQ(card->GetValue(name), TFormValue::Number(field->Maximum()));
        field->Edit()->clear();
        EXPECT_TRUE(card->GetValue(name).IsAbsent());
        break;
      }
      case TControlKind::Scale: {
        auto* frame = dynamic_cast<TRadioSelectorFrameBase*>(card->Control(name));
        const int n = frame->radio->Count();
        // Vertical frames code from 1 and horizontal ones from 0; the loop stops before the last
        // button, the no-answer item, which is checked apart and reads absent.
        const bool vertical = dynamic_cast<TRadioSelectorFrame*>(frame) != nullptr;
        for (int i = 0; i < n - 1; ++i) {
          frame->radio->Button(i)->click();
          EXPECT_EQ(card->GetValue(name), TFormValue::Number(vertical ? i + 1 : i)) << "item " << i;
        }
        frame->radio->Button(n - 1)->click();
        EXPECT_TRUE(card->GetValue(name).IsAbsent());
        break;
      }
      case TControlKind::None: ADD_FAILURE() << "no control";
    }
  }
  // a used card starts over for the next pupil: every question unanswered
  for (const QString& name : card->Indicators()) {
    // Every indicator gets its last valid value first, so that the reset has answers to undo.
    card->SetValue(name, ValidValues(*card, doc, name).back());
  }
  card->ResetControls();
  for (const QString& name : card->Indicators())
    EXPECT_EQ(card->GetValue(name), Unanswered(*card, c, name)) << name.toStdString();
  card->hide();
}

TEST_P(CardFamilyTest, ControlNamesAreUniqueAndBuiltOnce) {
  auto card = InitializedCard(GetParam().Key);
  // A second Initialize must give the same indicator count and add no widgets under pnMain,
  // showing that the controls are built only once.
  const int widgets = int(card->pnMain->findChildren<QWidget*>().size());
  card->Initialize();
  EXPECT_EQ(card->Indicators().size(), GetParam().Count);
  EXPECT_EQ(int(card->pnMain->findChildren<QWidget*>().size()), widgets);
  QSet<QString> names;
  for (const QString& indicator : card->Indicators()) {
    // a number field is known by its edit
    QWidget* control = card->Control(indicator);
    // For a number field, the edit's object name is the one checked.
    if (auto* field = dynamic_cast<TNumberField*>(control)) control = field->Edit();
    const QString name = control->objectName();
    EXPECT_FALSE(name.isEmpty()) << indicator.toStdString();
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names << name;
  }
}

// Names each instantiation after its Key, e.g.
// "Cards/CardFamilyTest.CaptionAndIndicatorsMatchTheClassDocument/id1_1st".
INSTANTIATE_TEST_SUITE_P(Cards, CardFamilyTest, ::testing::ValuesIn(kCards),
                         [](const auto& testInfo) { return std::string(testInfo.param.Key); });

TEST(CardFamily, EveryKeyOfTheDispatchMakesACardAndOthersNone) {
  QStringList keys;
  for (const TCardCase& c : kCards) keys << c.Key;
  // The dispatch keys must equal the kCards keys in the same order, so a new card needs a new row
  // in the table; an unknown key and an empty key both give no card.
  EXPECT_EQ(InputCardKeys(), keys);
  EXPECT_FALSE(CreateInputCard("id1_math"));
  EXPECT_FALSE(CreateInputCard(""));
}

// The items of the first-grade pupil card as the operator sees them.
TEST(StudentCard, RadioItemsInTheirOrder) {
  auto card = InitializedCard("id1_1st");
  struct TRow {
    const char* Indicator;
    QStringList Items;
  };
  // Items are listed in the order the group shows them.
  const TRow rows[] = {
      {"ind_talvo_7.3.", {"Освобожден", "Вспомогательная", "Основная"}},
      {"ind_talvo_7.4.", {"1", "2", "3", "4"}},
      {"ind_talvo_7.6.", {"Никогда или почти никогда", "Иногда", "Часто"}},
      {"ind_talvo_7.9.", {"Нет", "Да"}},
      {"ind_talvo_7.12.", {"Низкий", "Средний", "Высокий"}},
      {"ind_talvo_7.16.", {"Заниженный", "Адекватный", "Завышенный"}},
      {"ind_talvo_7.17.",
       {"Практически никто", "Меньше половины", "Около половины", "Больше половины", "Практически все"}},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(dynamic_cast<TRadioGroup*>(card->Control(row.Indicator))->Items(), row.Items) << row.Indicator;
  // The number field of 7.1. is found through its QLineEdit child; check boxes 7.18.1. to 7.18.30.
  // are chkQ13 to chkQ42 here, and the second-grade card goes on with 7.18.31. as chkQ43.
  EXPECT_EQ(card->Control("ind_talvo_7.1.")->findChild<QLineEdit*>()->objectName(), QString("eQ1"));
  EXPECT_EQ(card->Control("ind_talvo_7.18.1.")->objectName(), QString("chkQ13"));
  EXPECT_EQ(card->Control("ind_talvo_7.18.30.")->objectName(), QString("chkQ42"));
  auto grade2 = InitializedCard("id2_2st");
  EXPECT_EQ(grade2->Control("ind_talvo_7.18.31.")->objectName(), QString("chkQ43"));
}

TEST(StudentCard, HealthGroupIsShownAndStoredFromCodeOne) {
  auto card = InitializedCard("id1_1st");
  auto* group = dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.4."));
  // Code 3 selects index 2, because this group's codes start at 1; clicking the first button then
  // reads 1.
  card->SetValue("ind_talvo_7.4.", TFormValue::Number(3));
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_EQ(group->Items()[group->ItemIndex()], QString("3"));
  group->Button(0)->click();
  EXPECT_EQ(card->GetValue("ind_talvo_7.4."), TFormValue::Number(1));
  // a code off the book shows nothing rather than a wrong answer
  card->SetValue("ind_talvo_7.4.", TFormValue::Number(5));
  // Index -1 means no button is selected.
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_TRUE(card->GetValue("ind_talvo_7.4.").IsAbsent());
}

TEST(ParentCard, ReversedQuestionStoresTheFirstItemAsTheLargestCode) {
  auto card = InitializedCard("id1_parents");
  auto* group = dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_8.6."));
  // Three items, reversed: button 0 reads 2, button 2 reads 0, and code 1 selects index 1.
  EXPECT_EQ(group->Items(), QStringList({"С удовольствием", "По-разному", "Неохотно"}));
  group->Button(0)->click();
  EXPECT_EQ(card->GetValue("ind_talvo_8.6."), TFormValue::Number(2));
  group->Button(2)->click();
  EXPECT_EQ(card->GetValue("ind_talvo_8.6."), TFormValue::Number(0));
  card->SetValue("ind_talvo_8.6.", TFormValue::Number(1));
  EXPECT_EQ(group->ItemIndex(), 1);
  // unanswered reads as cleared on a reversed question
  card->SetValue("ind_talvo_8.6.", TFormValue::Absent());
  EXPECT_TRUE(card->GetValue("ind_talvo_8.6.").IsCleared());
}

TEST(ParentCard, StartQuestionnaireBeginsWithTheRespondent) {
  auto card = InitializedCard("sd_parents");
  // The first indicator of the start questionnaire is the respondent question, named with the
  // ind_talvo_ prefix while the check boxes use ind_sd_talvo_.
  EXPECT_EQ(card->Indicators().front(), QString("ind_talvo_8.20."));
  EXPECT_EQ(dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_8.20."))->Items(),
            QStringList({"Мать", "Отец", "Другие родственники"}));
  EXPECT_EQ(dynamic_cast<QCheckBox*>(card->Control("ind_sd_talvo_8.15.1."))->text(),
            QString("15.1) В усложненных программах обучения"));
  EXPECT_EQ(dynamic_cast<QCheckBox*>(card->Control("ind_sd_talvo_8.15.12."))->text(), QString("15.12) Другое"));
}

TEST(StartCard, StatementsAreRowsUnderThreeHeadings) {
  auto card = InitializedCard("sd_1st");
  QStringList labels;
  for (QLabel* label : card->pnMain->findChildren<QLabel*>()) labels << label->text();
  // Label texts are compared exactly, including the space after the hyphen in the split heading.
  EXPECT_TRUE(labels.contains("затруд- няюсь ответить"));
  // The statement's caption is accepted either as a label or as the group's title.
  EXPECT_TRUE(labels.contains("5) Уровень готовности ребенка к школе ") ||
              dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.10."))->title() ==
                  "5) Уровень готовности ребенка к школе ");
  auto* row = dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.18.1."));
  EXPECT_EQ(row->Items(), QStringList({"нет", "да", "затрудняюсь ответить"}));
  // This card has no control for 7.18.24. and no eQ5 edit.
  EXPECT_FALSE(card->Control("ind_talvo_7.18.24."));
  EXPECT_FALSE(card->pnMain->findChild<QLineEdit*>("eQ5"));
}

}  // namespace

namespace {

// Every form item of the catalogue with an input card: the card answers
// exactly the indicator columns of the item's form definition, in their order.
TEST(CardFamily, CardsAnswerTheIndicatorColumnsOfTheirFormDefinitions) {
  // Walks process, forms and item elements of the RC_PROCESS catalogue; items without an inputform
  // attribute have no card and are skipped.
  const auto catalogue = TXmlDocument::Parse(LoadTextResource("RC_PROCESS"));
  int items = 0;
  for (const TXmlElement& process : catalogue->Root().Children("process"))
    for (const TXmlElement& forms : process.Children("forms"))
      for (const TXmlElement& item : forms.Children("item")) {
        const QString key = item.Attribute("inputform");
        if (key.isEmpty()) continue;
        ++items;
        SCOPED_TRACE((process.Attribute("id") + " " + item.Attribute("name") + " " + key).toStdString());
        const auto definition = TXmlDocument::Parse(LoadTextResource(ResourceNameOf(item.Attribute("file"))));
        QStringList columns;
        // Indicator columns are gathered in document order across all columns sections; columns
        // without an indicator attribute are left out.
        for (const TXmlElement& section : definition->Root().Children("columns"))
          for (const TXmlElement& column : section.Children("column"))
            if (!column.Attribute("indicator").isEmpty()) columns << column.Attribute("indicator");
        auto card = InitializedCard(key);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->Indicators(), columns);
      }
  // grade 1: self-assessment, card, parents; grades 2 and 3 add the pupil questionnaire; start: card, parents
  EXPECT_EQ(items, 3 + 4 + 4 + 2);
}

}  // namespace
