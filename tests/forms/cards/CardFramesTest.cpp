/*
 * Tests the vertical scale frame (items 1 to 11 plus a no-answer item) and the horizontal one (two
 * items plus no-answer): their item texts, how items map to values, how Setup resets them, and how
 * their texts change colour with focus. Then tests the scale cards built from these frames: frame
 * names and their order against the indicators, reset to no answer, fixed width, height, and that
 * cards fit the screen. Frames are created directly; cards come from InitializedCard;
 * SaveScreenshot keeps pictures of the shown cards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "CardTestSupport.h"
#include "TestSupport.h"
#include "forms/wCardControls.h"
#include "forms/wRadioSelectorFrame.h"

// The two scale frames and the cards built from them.
namespace {

TEST(RadioSelectorFrame, VerticalScaleItemsAndValues) {
  TRadioSelectorFrame frame;
  EXPECT_EQ(frame.radio->Items(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "Нет ответа"}));
  EXPECT_EQ(frame.lTop->text(), QString("Самый лучший"));
  EXPECT_EQ(frame.lBottom->text(), QString("Самый худший"));
  EXPECT_EQ(frame.minimumWidth(), 90);
  // A new frame selects item 11, the no-answer item, which reads absent.
  EXPECT_EQ(frame.radio->ItemIndex(), 11);
  EXPECT_TRUE(frame.GetValue().IsAbsent());
  struct TCase {
    int Item;
    TFormValue Value;
  };
  for (const TCase& c :
       {TCase{0, TFormValue::Number(1)}, TCase{10, TFormValue::Number(11)}, TCase{11, TFormValue::Absent()}}) {
    frame.radio->Button(c.Item)->click();
    EXPECT_EQ(frame.GetValue(), c.Value) << c.Item;
  }
  frame.SetValue(TFormValue::Number(3));
  EXPECT_EQ(frame.radio->ItemIndex(), 2);
  EXPECT_EQ(frame.radio->Items()[2], QString("3"));
  // Absent, cleared and the out-of-range code 12 all select no-answer; setting 5 before each one
  // makes the move back visible.
  for (const TFormValue& none : {TFormValue::Absent(), TFormValue::Cleared(), TFormValue::Number(12)}) {
    frame.SetValue(TFormValue::Number(5));
    frame.SetValue(none);
    EXPECT_EQ(frame.radio->ItemIndex(), 11);
  }
}

TEST(RadioSelectorFrame, HorizontalScaleItemsAndValues) {
  TRadioSelectorFrameH frame;
  EXPECT_EQ(frame.radio->Items(), QStringList({"1", "2", "3 - нет ответа"}));
  EXPECT_EQ(frame.radio->ItemIndex(), 2);
  struct TCase {
    int Item;
    TFormValue Value;
  };
  for (const TCase& c :
       {TCase{0, TFormValue::Number(0)}, TCase{1, TFormValue::Number(1)}, TCase{2, TFormValue::Absent()}}) {
    frame.radio->Button(c.Item)->click();
    EXPECT_EQ(frame.GetValue(), c.Value) << c.Item;
  }
  frame.SetValue(TFormValue::Number(1));
  EXPECT_EQ(frame.radio->ItemIndex(), 1);
  frame.SetValue(TFormValue::Cleared());
  EXPECT_EQ(frame.radio->ItemIndex(), 2);
}

TEST(RadioSelectorFrame, SetupSetsTheTextsAndSelectsNoAnswer) {
  TRadioSelectorFrame frame;
  // Item 4 is selected first, so that the return to no-answer after Setup can be seen.
  frame.radio->Button(4)->click();
  frame.Setup("Самый добрый", "Самый злой");
  EXPECT_EQ(frame.lTop->text(), QString("Самый добрый"));
  EXPECT_EQ(frame.lBottom->text(), QString("Самый злой"));
  EXPECT_EQ(frame.radio->ItemIndex(), 11);
}

TEST(RadioSelectorFrame, TextsTakeTheEditableColourWhileTheScaleHasTheFocus) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* frame = new TRadioSelectorFrame(&window);
  auto* other = new QRadioButton("x", &window);
  layout->addWidget(frame);
  layout->addWidget(other);
  window.show();
  window.activateWindow();
  // Focus changes take effect only in an active window, so the test waits for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* top = frame->findChild<QWidget*>("pnTop");
  QWidget* bottom = frame->findChild<QWidget*>("pnBottom");
  // The palette's Button colour is the background of the texts while the scale does not have the
  // focus.
  const QColor face = QApplication::palette().color(QPalette::Button);
  other->setFocus();
  EXPECT_EQ(top->palette().color(QPalette::Window), face);
  frame->radio->Button(3)->setFocus();
  EXPECT_EQ(top->palette().color(QPalette::Window), QColor(0xD1, 0xFF, 0xC5));
  EXPECT_EQ(bottom->palette().color(QPalette::Window), QColor(0xD1, 0xFF, 0xC5));
  // moving within the scale keeps the colour
  frame->radio->Button(4)->setFocus();
  EXPECT_EQ(top->palette().color(QPalette::Window), QColor(0xD1, 0xFF, 0xC5));
  other->setFocus();
  EXPECT_EQ(top->palette().color(QPalette::Window), face);
  EXPECT_EQ(bottom->palette().color(QPalette::Window), face);
}

TEST(ScaleCards, FramesAreNamedInRegistrationOrderWithTheirTexts) {
  struct TCase {
    const char* Key;
    int Frames;
    const char* FirstTop;
    const char* FirstBottom;
    const char* LastTop;
  };
  const TCase cases[] = {
      {"id1_selfy", 12, "Самый здоровый", "Самый больной", "Самый довольный собой"},
      {"id2_2st_a", 21, "1 - Тебе нравится узнавать на уроках что-то новое",
       "2 - Тебе больше нравятся знакомые задания, которые ты хорошо умеешь выполнять", nullptr},
      {"id3_3st_a", 21, nullptr, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    auto card = InitializedCard(c.Key);
    // Frames() keeps registration order: frame i is named rsf_i and is the control of indicator i;
    // a null text in a case skips that check.
    ASSERT_EQ(int(card->Frames().size()), c.Frames);
    for (int i = 0; i < c.Frames; ++i) {
      TRadioSelectorFrameBase* frame = card->Frames()[i];
      EXPECT_EQ(frame->objectName(), "rsf_" + QString::number(i));
      EXPECT_EQ(card->Control(card->Indicators()[i]), frame);
      if (QString(c.Key) != "id1_selfy") {
        // On the pupil questionnaires the top text starts "1 - " and the bottom one "2 - ".
        EXPECT_TRUE(frame->lTop->text().startsWith("1 - ")) << frame->lTop->text();
        EXPECT_TRUE(frame->lBottom->text().startsWith("2 - ")) << frame->lBottom->text();
      }
    }
    if (c.FirstTop) {
      EXPECT_EQ(card->Frames().front()->lTop->text(), QString(c.FirstTop));
      EXPECT_EQ(card->Frames().front()->lBottom->text(), QString(c.FirstBottom));
    }
    if (c.LastTop) {
      EXPECT_EQ(card->Frames().back()->lTop->text(), QString(c.LastTop));
    }
  }
}

TEST(ScaleCards, SelfAssessmentAcceptedWithoutAnswersStoresNothing) {
  auto card = InitializedCard("id1_selfy");
  for (const QString& name : card->Indicators()) card->SetValue(name, TFormValue::Number(4));
  card->ResetControls();
  for (TRadioSelectorFrameBase* frame : card->Frames()) EXPECT_EQ(frame->radio->ItemIndex(), 11);
  for (const QString& name : card->Indicators()) EXPECT_TRUE(card->GetValue(name).IsAbsent()) << name.toStdString();
}

TEST(ScaleCards, SelfAssessmentWidthIsTwelveScalesAndFixed) {
  auto card = InitializedCard("id1_selfy");
  const int scale = card->Frames().front()->width();
  EXPECT_EQ(scale, 90);
  const int screen = QApplication::primaryScreen()->availableGeometry().width();
  // Twelve frames of 90 give 12 * 90 + 10 = 1090, capped at the available screen width; maximum
  // and minimum are equal, so the width is fixed.
  EXPECT_EQ(card->minimumWidth(), qMin(12 * scale + 10, screen));
  EXPECT_EQ(card->maximumWidth(), card->minimumWidth());
}

TEST(ScaleCards, PupilQuestionnaireIsAsTallAsTheScreenLessAHundred) {
  for (const char* key : {"id2_2st_a", "id3_3st_a"}) {
    auto card = InitializedCard(key);
    // Uses the full screen geometry, not the available geometry.
    EXPECT_EQ(card->height(), QApplication::primaryScreen()->geometry().height() - 100) << key;
  }
}

// Cards on the screen; pictures of them when TALVEX_SCREENSHOTS is set.
TEST(CardPictures, CardsFitTheScreen) {
  for (const char* key : {"id1_1st", "id1_parents", "id1_selfy", "id2_2st_a", "sd_1st"}) {
    auto card = InitializedCard(key);
    card->ResetControls();
    card->SetPupilCaption("Иванов Иван (17)");
    // Some cards lack some of these indicators; as the family test shows, SetValue with an unknown
    // indicator reaches no control.
    card->SetValue("ind_talvo_7.1.", TFormValue::Number(24));
    card->SetValue("ind_talvo_7.4.", TFormValue::Number(2));
    card->SetValue("ind_talvo_8.6.", TFormValue::Number(2));
    card->SetValue("ind_talvo_6.3.", TFormValue::Number(4));
    card->show();
    // Lets the shown card lay out before it is measured; frameGeometry includes the window frame.
    QApplication::processEvents();
    EXPECT_LE(card->frameGeometry().height(), QApplication::primaryScreen()->geometry().height());
    EXPECT_LE(card->width(), QApplication::primaryScreen()->geometry().width());
    SaveScreenshot(card.get(), key);
    card->hide();
  }
}

}  // namespace
