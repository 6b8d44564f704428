/*
 * Checks the mapping between a control's position and an indicator value for each TCoding, in both
 * directions. It also checks which indicator types count as shifted, and that a card whose
 * question does not say how it codes takes the shift from the indicator type. From the tables,
 * Plain keeps the position as the value, Shifted adds 1, Reversed counts down from Items-1, and
 * the two scale codings keep their last position for no answer. The last test installs
 * reference-book and object managers in the App globals and clears them with ResetAppGlobals.
 */
#include <gtest/gtest.h>

#include <QRadioButton>

#include "CardTestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uCardQuestions.h"
#include "forms/wCardControls.h"
#include "platform/uAppGlobals.h"
#include "platform/uXml.h"

// Conversion between control positions and indicator values.
namespace {

const TFormValue kAbsent = TFormValue::Absent();
const TFormValue kCleared = TFormValue::Cleared();
// A short helper that keeps the rows of the case tables readable.
TFormValue N(double v) { return TFormValue::Number(v); }

TEST(CardValues, PositionGivesValue) {
  struct TCase {
    TCoding Coding;
    int Items;
    int Position;
    TFormValue Value;
  };
  // Worked cases: Shifted with 4 items maps position 3 to 4, and Reversed with 3 items maps
  // position 0 to 2. ScaleV with 12 items maps positions 0 to 10 to values 1 to 11, and position
  // 11 is no answer. For ScaleH with 3 items, position 2 is no answer. Position -1 is absent for
  // every coding except Reversed, where it is Cleared.
  const TCase cases[] = {
      {TCoding::Plain, 3, 0, N(0)},     {TCoding::Plain, 3, 2, N(2)},       {TCoding::Plain, 3, -1, kAbsent},
      {TCoding::Shifted, 4, 0, N(1)},   {TCoding::Shifted, 4, 3, N(4)},     {TCoding::Shifted, 4, -1, kAbsent},
      {TCoding::Reversed, 3, 0, N(2)},  {TCoding::Reversed, 3, 2, N(0)},    {TCoding::Reversed, 3, -1, kCleared},
      {TCoding::Check, 2, 1, N(1)},     {TCoding::Check, 2, 0, N(0)},       {TCoding::Number, 0, -1, kAbsent},
      {TCoding::Number, 0, 0, N(0)},    {TCoding::Number, 0, 45, N(45)},    {TCoding::ScaleV, 12, 0, N(1)},
      {TCoding::ScaleV, 12, 10, N(11)}, {TCoding::ScaleV, 12, 11, kAbsent}, {TCoding::ScaleV, 12, -1, kAbsent},
      {TCoding::ScaleH, 3, 0, N(0)},    {TCoding::ScaleH, 3, 1, N(1)},      {TCoding::ScaleH, 3, 2, kAbsent},
  };
  for (const TCase& c : cases) {
    const TFormValue v = ValueOfPosition(c.Coding, c.Items, c.Position);
    EXPECT_EQ(v, c.Value) << int(c.Coding) << " position " << c.Position;
    // The state is compared separately from the value, so a case expecting Cleared fails on Absent
    // whatever == makes of the two.
    EXPECT_EQ(v.State(), c.Value.State()) << int(c.Coding) << " position " << c.Position;
  }
}

TEST(CardValues, ValueGivesPosition) {
  struct TCase {
    TCoding Coding;
    int Items;
    TFormValue Value;
    int Position;
  };
  // In the reverse direction, out-of-range, fractional or negative numbers give -1. For a check
  // box any non-zero value is ticked and absent is unticked. On a scale, absent, cleared or a
  // value of 0 selects the last, no-answer position, for example 11 for ScaleV with 12 items.
  const TCase cases[] = {
      {TCoding::Plain, 3, N(2), 2},
      {TCoding::Plain, 3, kAbsent, -1},
      {TCoding::Plain, 3, kCleared, -1},
      {TCoding::Plain, 3, N(3), -1},
      {TCoding::Plain, 3, N(1.5), -1},
      {TCoding::Plain, 3, N(-1), -1},
      {TCoding::Shifted, 4, N(3), 2},
      {TCoding::Shifted, 4, N(0), -1},
      {TCoding::Reversed, 3, N(0), 2},
      {TCoding::Reversed, 3, N(2), 0},
      {TCoding::Reversed, 3, kCleared, -1},
      {TCoding::Check, 2, N(1), 1},
      {TCoding::Check, 2, N(7), 1},
      {TCoding::Check, 2, N(0), 0},
      {TCoding::Check, 2, kAbsent, 0},
      {TCoding::Number, 0, N(120), 120},
      {TCoding::Number, 0, kCleared, -1},
      {TCoding::Number, 0, N(0), 0},
      {TCoding::Number, 0, N(25.5), -1},
      {TCoding::ScaleV, 12, N(3), 2},
      {TCoding::ScaleV, 12, N(11), 10},
      {TCoding::ScaleV, 12, kAbsent, 11},
      {TCoding::ScaleV, 12, N(0), 11},
      {TCoding::ScaleH, 3, N(1), 1},
      {TCoding::ScaleH, 3, kCleared, 2},
      {TCoding::ScaleH, 3, N(2), 2},
      {TCoding::Plain, 3, TFormValue::Text("1"), 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PositionOfValue(c.Coding, c.Items, c.Value), c.Position)
        << int(c.Coding) << " value " << c.Value.AsNumber();
}

// Only the four code types listed count as shifted. Other code types, plain integer and the empty
// type do not.
TEST(CardValues, ShiftedTypes) {
  for (const char* type : {"code:state_of_mind", "code:physkult_group", "code:zdrav_group", "code:math_teachgroup"})
    EXPECT_TRUE(IsShiftedType(type)) << type;
  for (const char* type : {"code:bool", "code:level3", "integer", ""}) EXPECT_FALSE(IsShiftedType(type)) << type;
}

// A card of one question whose table does not say how it codes: the
// indicator's type, known to the objects manager, decides.
class TOneQuestionCard : public TSetParamsForm {
 public:
  // The card exists to bind one radio question with four items to whatever indicator the test
  // names.
  explicit TOneQuestionCard(const QString& indicator) : Indicator(indicator) {}
  void Initialize() override {
    TSetParamsForm::Initialize();
    // BuildQuestions runs after the base Initialize, so the question is added to a card that is
    // already initialised.
    BuildQuestions({card::Radio(Indicator, "rgQ", "Вопрос", {"a", "b", "c", "d"})});
  }
  QString Indicator;
};

TEST(CardValues, TheIndicatorTypeDecidesTheShiftWhenTheIndicatorIsKnown) {
  // The managers are loaded from the id1 class document, so the indicator types are the ones that
  // document declares.
  const auto document = TXmlDocument::Parse(ClassDocumentOf("id1_1st"));
  TRBManager books;
  TObjsManager objects;
  int next = 0;
  // Each new object gets the next number as its id, starting at 1.
  objects.OnNewObject = [&next](TMClass*, const QString&) { return ++next; };
  // The managers are installed as App globals before loading, so the card and the managers can
  // reach each other through App().
  App().RBManager = &books;
  App().ObjsManager = &objects;
  books.LoadRbCodes(document->Root());
  objects.LoadMetaClasses(document->Root());
  objects.LoadIndicators(document->Root());
  struct TCase {
    const char* Indicator;
    int Code;  // of the first item
  };
  // Clicking the first item gives code 1 for ind_talvo_7.4. and ind_talvo_5.3., whose types count
  // as shifted, and 0 for ind_talvo_7.6. An indicator the objects manager does not know also gives
  // 0.
  for (const TCase& c :
       {TCase{"ind_talvo_7.4.", 1}, TCase{"ind_talvo_5.3.", 1}, TCase{"ind_talvo_7.6.", 0}, TCase{"ind_unknown", 0}}) {
    TOneQuestionCard card(c.Indicator);
    card.Initialize();
    dynamic_cast<TRadioGroup*>(card.Control(c.Indicator))->Button(0)->click();
    EXPECT_EQ(card.GetValue(c.Indicator), N(c.Code)) << c.Indicator;
  }
  // The globals point at objects that live on this test's stack, so they are cleared before the
  // test returns.
  ResetAppGlobals();
}

}  // namespace
