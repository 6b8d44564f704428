/*
 * Drives input cards through their widgets and checks the rules a card enforces: check-box groups
 * that disable the rest at their limit, groups that refuse an extra tick with a message, number
 * fields checked against their range when focus leaves them or the card is accepted, arrows that
 * clamp to the range, and the accept and cancel keys. Each case builds its own card with
 * InitializedCard and clears it with ResetControls before clicking, so no state carries over
 * between cases. Messages are captured through TDialogsRecorderScope, and cases that depend on
 * focus use ActiveCard so the window is really active.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "CardTestSupport.h"
#include "TestSupport.h"
#include "forms/wCardControls.h"
#include "platform/uDialogs.h"

// Card rules: limits on ticked boxes, the range of the number fields, and the
// keys that accept and cancel a card.
namespace {

// findChild searches all descendants of pnMain by object name, so a box is found however deeply
// the card nests it.
QCheckBox* Box(TSetParamsForm& card, const QString& name) { return card.pnMain->findChild<QCheckBox*>(name); }

// Boxes are named base_1 to base_count, numbered from 1. The result lists their enabled states in
// that order, so it can be compared whole against an expected list.
QList<bool> Enabled(TSetParamsForm& card, const QString& base, int count) {
  QList<bool> enabled;
  for (int i = 1; i <= count; ++i) enabled << Box(card, base + '_' + QString::number(i))->isEnabled();
  return enabled;
}

// Builds the expected list for a group whose boxes all share one state.
QList<bool> Repeat(bool value, int count) { return QList<bool>(count, value); }

// The id1_parents card has two limited groups: chkQ13 with 10 boxes and a limit of 3, and chkQ18
// with 7 boxes and a limit of 2.
TEST(GroupLimits, AtTheLimitOnlyTheTickedBoxesStayEnabled) {
  struct TCase {
    const char* Base;
    int Count;
    int Limit;
  };
  // For chkQ13, ticking boxes 1 and 2 keeps all ten enabled. Ticking box 3 reaches the limit, so
  // only boxes 1 to 3 stay enabled.
  for (const TCase& c : {TCase{"chkQ13", 10, 3}, TCase{"chkQ18", 7, 2}}) {
    SCOPED_TRACE(c.Base);
    auto card = InitializedCard("id1_parents");
    card->ResetControls();
    // below the limit every box can be ticked
    for (int i = 1; i < c.Limit; ++i) {
      Box(*card, QString(c.Base) + '_' + QString::number(i))->click();
      EXPECT_EQ(Enabled(*card, c.Base, c.Count), Repeat(true, c.Count));
    }
    // This tick is the one that reaches the limit. Boxes Limit+1 to Count must become disabled and
    // the ticked ones must stay enabled so they can be unticked.
    Box(*card, QString(c.Base) + "_" + QString::number(c.Limit))->click();
    QList<bool> atLimit = Repeat(false, c.Count);
    for (int i = 0; i < c.Limit; ++i) atLimit[i] = true;
    EXPECT_EQ(Enabled(*card, c.Base, c.Count), atLimit);
    // unticking one enables the whole group again
    Box(*card, QString(c.Base) + "_1")->click();
    EXPECT_EQ(Enabled(*card, c.Base, c.Count), Repeat(true, c.Count));
    // The indicator comes from the base name: "chkQ13".mid(4) is "13", giving "ind_talvo_8.13.1.".
    // An unticked box reads as 0, not as no answer.
    EXPECT_EQ(card->GetValue("ind_talvo_8." + QString(c.Base).mid(4) + ".1."), TFormValue::Number(0));
  }
}

// The disabled state must not survive ResetControls. Otherwise the next pupil would open with
// boxes locked by the previous pupil's answers.
TEST(GroupLimits, TheNextPupilStartsWithEveryBoxEnabled) {
  auto card = InitializedCard("id1_parents");
  card->ResetControls();
  for (int i = 1; i <= 3; ++i) Box(*card, "chkQ13_" + QString::number(i))->click();
  // Checks that the limit really took effect before the reset, so the later all-enabled result is
  // a real change.
  ASSERT_FALSE(Box(*card, "chkQ13_4")->isEnabled());
  card->ResetControls();
  EXPECT_EQ(Enabled(*card, "chkQ13", 10), Repeat(true, 10));
  // a pupil whose stored answers fill the group opens with the others disabled
  for (int i = 5; i <= 7; ++i) card->SetValue("ind_talvo_8.13." + QString::number(i) + '.', TFormValue::Number(1));
  // Values stored for boxes 5, 6 and 7 fill the limit of 3. Only indexes 4 to 6 stay enabled,
  // which shows the disabling follows SetValue as well as clicks.
  EXPECT_EQ(Enabled(*card, "chkQ13", 10),
            QList<bool>({false, false, false, false, true, true, true, false, false, false}));
}

// On sd_parents the limit is enforced the other way: the extra box is unticked again and one Ok
// message is shown, while every box stays enabled.
TEST(AnswerLimits, ABoxBeyondTheLimitIsRefusedWithItsMessage) {
  struct TCase {
    const char* Base;
    int Limit;
    const char* Text;
    const char* Caption;
  };
  const TCase cases[] = {
      {"chkQ15", 3, "Данный вопрос подразумевает не более 3-х вариантов ответа", "Внимание!"},
      {"chkQ18", 2, "Возможно не более 2-х ответов", "Внимание"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Base);
    TDialogsRecorderScope dialogs;
    // Each case gets its own recorder scope and card, so the message count starts at zero.
    auto card = InitializedCard("sd_parents");
    card->ResetControls();
    for (int i = 1; i <= c.Limit; ++i) Box(*card, QString(c.Base) + '_' + QString::number(i))->click();
    // Ticking exactly up to the limit is allowed and must not show a message.
    EXPECT_TRUE(dialogs.Recorder.Messages.empty());
    QCheckBox* extra = Box(*card, QString(c.Base) + '_' + QString::number(c.Limit + 1));
    extra->click();
    EXPECT_FALSE(extra->isChecked());
    ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Recorder.Messages[0].Text, QString(c.Text));
    EXPECT_EQ(dialogs.Recorder.Messages[0].Caption, QString(c.Caption));
    // Besides the text, the caption and the single Ok button are checked. The two groups use
    // captions that differ by the exclamation mark.
    EXPECT_EQ(dialogs.Recorder.Messages[0].Buttons, TMsgButtons::Ok);
    // the boxes stay enabled: after unticking one, another may be ticked
    Box(*card, QString(c.Base) + "_1")->click();
    // With one box unticked there is room again, so the same extra box now stays ticked.
    extra->click();
    EXPECT_TRUE(extra->isChecked());
    // The count stays at 1: the accepted tick adds no second message.
    EXPECT_EQ(dialogs.Recorder.Messages.size(), 1u);
  }
}

// A shown and active card, so that focus moves as the operator moves it.
std::unique_ptr<TSetParamsForm> ActiveCard(const QString& key) {
  auto card = InitializedCard(key);
  card->ResetControls();
  // The card is shown and activated, and the test waits for activation. Focus calls and key clicks
  // in the range tests only take effect in an active window.
  card->show();
  card->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(card.get()));
  return card;
}

// Number fields are found by object name among all descendants of pnMain, like the check boxes.
QLineEdit* Edit(TSetParamsForm& card, const char* name) { return card.pnMain->findChild<QLineEdit*>(name); }

// For the eQ1 range of 10 to 99, the values 120 and 9 are refused while the bounds 10 and 99 are
// accepted, so the range is inclusive. "-5" on id2_2st shows a sign does not get past the check.
TEST(NumberRange, ALeftFieldOutsideItsRangeKeepsTheFocusWithTheMessage) {
  struct TCase {
    const char* Card;
    const char* Field;
    const char* Typed;
    const char* Message;  // empty: accepted
  };
  const TCase cases[] = {
      {"id1_1st", "eQ1", "120", "Диапазон допустимых значений: от 10 до 99"},
      {"id1_1st", "eQ1", "9", "Диапазон допустимых значений: от 10 до 99"},
      {"id1_1st", "eQ1", "10", ""},
      {"id1_1st", "eQ1", "99", ""},
      {"id1_1st", "eQ2", "201", "Диапазон допустимых значений: от 50 до 200"},
      {"id1_1st", "eQ5", "367", "Диапазон допустимых значений: от 0 до 366"},
      {"id1_1st", "eQ5", "0", ""},
      {"sd_1st", "eQ2", "49", "Диапазон допустимых значений: от 50 до 200"},
      {"id2_2st", "eQ1", "-5", "Диапазон допустимых значений: от 10 до 99"},
  };
  // Every case runs twice, because the range is checked whether focus leaves by Tab or by a mouse
  // click into another control.
  for (bool byTab : {true, false}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Card) + " " + c.Field + " " + c.Typed + (byTab ? " tab" : " click"));
      TDialogsRecorderScope dialogs;
      auto card = ActiveCard(c.Card);
      QLineEdit* edit = Edit(*card, c.Field);
      // Focus must be in the field before typing, so that leaving it triggers the check.
      edit->setFocus();
      ASSERT_TRUE(edit->hasFocus());
      QTest::keyClicks(edit, c.Typed);
      if (byTab) {
        // Tab moves focus onward only when the value is in range. When it is refused, focus stays
        // in the field.
        QTest::keyClick(edit, Qt::Key_Tab);
      } else {
        // the operator clicks into another question
        card->pnMain->findChild<QRadioButton*>()->setFocus(Qt::MouseFocusReason);
      }
      // An empty message in the table means the value is accepted: no dialog appears and focus has
      // moved on.
      if (QString(c.Message).isEmpty()) {
        EXPECT_TRUE(dialogs.Recorder.Messages.empty());
        EXPECT_FALSE(edit->hasFocus());
      } else {
        ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Recorder.Messages[0].Text, QString(c.Message));
        EXPECT_EQ(dialogs.Recorder.Messages[0].Caption, QString("Внимание"));
        EXPECT_EQ(dialogs.Recorder.Messages[0].Buttons, TMsgButtons::Ok);
        EXPECT_TRUE(edit->hasFocus());
        // A refused value is left in the field as typed, not cleared or clamped, so the operator
        // can correct it.
        EXPECT_EQ(edit->text(), QString(c.Typed));
      }
      // The card is hidden before the next case so that its window stops being the active one.
      card->hide();
    }
  }
}

// Leaving an empty field does not count as out of range. The indicator then reads as absent, not
// as 0.
TEST(NumberRange, AnEmptyFieldMayBeLeftAndReadsAsNoAnswer) {
  TDialogsRecorderScope dialogs;
  auto card = ActiveCard("id1_1st");
  QLineEdit* edit = Edit(*card, "eQ1");
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(dialogs.Recorder.Messages.empty());
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_TRUE(card->GetValue("ind_talvo_7.1.").IsAbsent());
}

// eQ1 has the range 10 to 99. Up on an empty field gives 10, and down from 10 stays at 10. At 99,
// up stays at 99 and down gives 98.
TEST(NumberRange, UpDownStepsWithinTheRange) {
  auto card = InitializedCard("id1_1st");
  card->ResetControls();
  auto* up = card->pnMain->findChild<QToolButton*>("udQ1Up");
  auto* down = card->pnMain->findChild<QToolButton*>("udQ1Down");
  ASSERT_TRUE(up && down);
  up->click();
  EXPECT_EQ(card->GetValue("ind_talvo_7.1."), TFormValue::Number(10));
  // The minimum is a floor: stepping down from 10 does not go to 9 or clear the field.
  down->click();
  EXPECT_EQ(card->GetValue("ind_talvo_7.1."), TFormValue::Number(10));
  card->SetValue("ind_talvo_7.1.", TFormValue::Number(99));
  // The value was set through SetValue, and the arrows step from it, so they read the stored value
  // rather than only what was typed.
  up->click();
  EXPECT_EQ(card->GetValue("ind_talvo_7.1."), TFormValue::Number(99));
  down->click();
  EXPECT_EQ(card->GetValue("ind_talvo_7.1."), TFormValue::Number(98));
}

// The arrows of an empty field start at the bottom of its range, also when
// that is 0 (days missed): the field shows it and it reads as 0, not as no answer.
TEST(NumberRange, ArrowsOfAnEmptyFieldStartAtTheMinimum) {
  // Each case names a field, its two arrow buttons, its indicator and the bottom of its range. eQ5
  // has a minimum of 0 and eQ1 a minimum of 10.
  struct TCase {
    const char* Edit;
    const char* Up;
    const char* Down;
    const char* Indicator;
    int Min;
  };
  const TCase cases[] = {
      {"eQ5", "udQ5Up", "udQ5Down", "ind_talvo_7.5.", 0},
      {"eQ1", "udQ1Up", "udQ1Down", "ind_talvo_7.1.", 10},
  };
  auto card = InitializedCard("id1_1st");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Edit);
    // Up and down are each tried on a freshly reset, empty field. Either arrow must land on the
    // minimum, not step past it.
    for (const char* arrow : {c.Up, c.Down}) {
      card->ResetControls();
      ASSERT_TRUE(Edit(*card, c.Edit)->text().isEmpty());
      auto* button = card->pnMain->findChild<QToolButton*>(arrow);
      ASSERT_TRUE(button);
      button->click();
      EXPECT_EQ(Edit(*card, c.Edit)->text(), QString::number(c.Min));
      EXPECT_EQ(card->GetValue(c.Indicator), TFormValue::Number(c.Min));
    }
    card->ResetControls();
    // Setting the value 0 must show "0" in the field rather than leaving it empty.
    card->SetValue(c.Indicator, TFormValue::Number(0));
    EXPECT_EQ(Edit(*card, c.Edit)->text(), QString("0"));
  }
  card->SetValue("ind_talvo_7.5.", TFormValue::Number(0));
  EXPECT_EQ(card->GetValue("ind_talvo_7.5."), TFormValue::Number(0));
  // Cleared is how a 0 is removed again: the field empties and the indicator reads as absent.
  card->SetValue("ind_talvo_7.5.", TFormValue::Cleared());
  EXPECT_TRUE(Edit(*card, "eQ5")->text().isEmpty());
  EXPECT_TRUE(card->GetValue("ind_talvo_7.5.").IsAbsent());
}

// The range is checked again on OK. Typing 250 into eQ2, whose range is 50 to 200, keeps the card
// open and puts focus back on that field.
TEST(NumberRange, AcceptingWithAValueOutsideTheRangeIsRefused) {
  TDialogsRecorderScope dialogs;
  auto card = ActiveCard("id1_1st");
  QTest::keyClicks(Edit(*card, "eQ2"), "250");  // typed (a stored 250 left alone is kept)
  // OK is refused: the card stays visible with a single range message.
  card->btOk->click();
  EXPECT_TRUE(card->isVisible());
  ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Recorder.Messages[0].Text, QString("Диапазон допустимых значений: от 50 до 200"));
  EXPECT_TRUE(Edit(*card, "eQ2")->hasFocus());
  // cancelling is always possible
  card->btCancel->click();
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(card->result(), QDialog::Rejected);
}

// Return and Enter both accept, and Escape cancels, whether focus is in a number field, a radio
// group, a check box or a scale. The cases cover five different cards.
TEST(CardKeys, EnterAcceptsAndEscapeCancelsFromAnyControl) {
  struct TCase {
    const char* Card;
    const char* Control;  // object name of the focused control's owner
    Qt::Key Key;
    int Result;
  };
  const TCase cases[] = {
      {"id1_1st", "eQ1", Qt::Key_Return, QDialog::Accepted},
      {"id1_1st", "eQ1", Qt::Key_Escape, QDialog::Rejected},
      {"id1_1st", "rgQ3", Qt::Key_Enter, QDialog::Accepted},
      {"id1_1st", "chkQ13", Qt::Key_Escape, QDialog::Rejected},
      {"id1_parents", "chkQ13_1", Qt::Key_Return, QDialog::Accepted},
      {"id1_selfy", "rsf_0", Qt::Key_Return, QDialog::Accepted},
      {"id2_2st_a", "rsf_20", Qt::Key_Escape, QDialog::Rejected},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Card) + " " + c.Control);
    auto card = ActiveCard(c.Card);
    // The name may belong to a container rather than to a focusable control, for example a radio
    // group or a scale frame.
    QWidget* owner = card->pnMain->findChild<QWidget*>(c.Control);
    ASSERT_TRUE(owner);
    QWidget* target = owner;
    // When the named widget holds radio buttons, focus goes to the first of them, because the key
    // must reach a real button.
    if (auto* button = owner->findChild<QRadioButton*>()) target = button;
    target->setFocus();
    // -1 marks that finished was never emitted, so a key the card ignores fails the comparison.
    int finished = -1;
    QObject::connect(card.get(), &QDialog::finished, card.get(), [&](int r) { finished = r; });
    // The key is sent to the focused control itself, not to the card, so the card has to react to
    // keys pressed in any of its controls.
    QTest::keyClick(target, c.Key);
    EXPECT_EQ(finished, c.Result);
    EXPECT_FALSE(card->isVisible());
  }
}

// A separate top-level line edit receives Return. The card must stay open, so its key handling
// only reacts to keys aimed at the card.
TEST(CardKeys, KeysOfOtherWindowsAreNotTaken) {
  auto card = ActiveCard("id1_1st");
  QLineEdit other;
  other.show();
  QTest::keyClick(&other, Qt::Key_Return);
  EXPECT_TRUE(card->isVisible());
}

// The caption goes into lbPupil, in bold blue text 16 pixels high.
TEST(PupilCaption, ShownInTheTopPanel) {
  auto card = InitializedCard("id1_selfy");
  card->SetPupilCaption("Иванов Иван (17)");
  EXPECT_EQ(card->lbPupil->text(), QString("Иванов Иван (17)"));
  EXPECT_TRUE(card->lbPupil->font().bold());
  EXPECT_EQ(card->lbPupil->font().pixelSize(), 16);
  EXPECT_EQ(card->lbPupil->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

}  // namespace

namespace {

// The sd_parents card must always open at the top, even after it was scrolled down and hidden.
TEST(StartParentQuestionnaire, ShownScrolledToTheTop) {
  auto card = InitializedCard("sd_parents");
  card->show();
  QApplication::processEvents();
  QScrollBar* bar = card->sbMain->verticalScrollBar();
  // The content must be taller than the view. Otherwise the scroll bar cannot move and the test
  // would prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  card->hide();
  // Showing the card again must put the bar back to 0 at once.
  card->show();
  EXPECT_EQ(bar->value(), 0);
  // and still there once the show has been processed
  bar->setValue(bar->maximum() / 2);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
