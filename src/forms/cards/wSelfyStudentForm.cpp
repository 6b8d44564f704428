/*
 * Builds the self-assessment blank of twelve vertical scales under "ind_talvo_6." and sizes the
 * form to their combined width. Initialize must build the scales before sizing, since the width is
 * read from the first built frame. The width is capped by the screen, and the height comes from
 * the size hints of the panels and the OK button.
 */
#include "forms/cards/wSelfyStudentForm.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>

#include "forms/wRadioSelectorFrame.h"

using namespace Qt::Literals::StringLiterals;

TCardTable TSelfyStudentForm::Table() {
  using card::ScaleV;
  // Each scale takes a path, the caption at its top and the caption at its bottom; the paths run
  // from 6.1. to 6.12.
  const QString p = u"ind_talvo_6."_s;
  return {
      ScaleV(p + u"1."_s, u"Самый здоровый"_s, u"Самый больной"_s),
      ScaleV(p + u"2."_s, u"Самый аккуратный"_s, u"Самый неаккуратный"_s),
      ScaleV(p + u"3."_s, u"Самый дисципли- нированный"_s, u"Самый недисципли- нированный"_s),
      ScaleV(p + u"4."_s, u"Самый добрый"_s, u"Самый злой"_s),
      ScaleV(p + u"5."_s, u"Самый умный"_s, u"Самый глупый"_s),
      ScaleV(p + u"6."_s, u"Самый счастливый"_s, u"Самый несчастный"_s),
      ScaleV(p + u"7."_s, u"Самый активный"_s, u"Самый неактивный"_s),
      ScaleV(p + u"8."_s, u"Самый хороший ученик"_s, u"Самый плохой ученик"_s),
      ScaleV(p + u"9."_s, u"Самый веселый"_s, u"Самый грустный"_s),
      ScaleV(p + u"10."_s, u"Самый умелый"_s, u"Самый неумелый"_s),
      ScaleV(p + u"11."_s, u"Имею много друзей"_s, u"Не имею друзей"_s),
      ScaleV(p + u"12."_s, u"Самый довольный собой"_s, u"Самый недовольный собой"_s),
  };
}

TSelfyStudentForm::TSelfyStudentForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle(u"Бланк \"Самооценка\""_s);
}

void TSelfyStudentForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
  if (Frames().empty()) return;
  // This takes every frame to be as wide as the first and the count to equal the twelve scales of
  // Table. For example, frames 70 px wide give 12 × 70 + 10 = 850.
  int width = 12 * Frames().front()->width() + 10;
  // on a screen narrower than the twelve scales the main area scrolls sideways
  if (const QScreen* screen = QApplication::primaryScreen()) width = qMin(width, screen->availableGeometry().width());
  // Equal minimum and maximum widths keep the form from being resized sideways.
  setMinimumWidth(width);
  setMaximumWidth(width);
  // tall enough for the scales and a sideways scroll bar under them
  resize(width, pnMain->sizeHint().height() + pnTop->sizeHint().height() + btOk->sizeHint().height() + 36);
}
