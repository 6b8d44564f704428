#include "forms/cards/wSelfyStudentForm.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>

#include "forms/wRadioSelectorFrame.h"

TCardTable TSelfyStudentForm::Table() {
  using card::ScaleV;
  const QString p = "ind_talvo_6.";
  return {
      ScaleV(p + "1.", "Самый здоровый", "Самый больной"),
      ScaleV(p + "2.", "Самый аккуратный", "Самый неаккуратный"),
      ScaleV(p + "3.", "Самый дисципли- нированный", "Самый недисципли- нированный"),
      ScaleV(p + "4.", "Самый добрый", "Самый злой"),
      ScaleV(p + "5.", "Самый умный", "Самый глупый"),
      ScaleV(p + "6.", "Самый счастливый", "Самый несчастный"),
      ScaleV(p + "7.", "Самый активный", "Самый неактивный"),
      ScaleV(p + "8.", "Самый хороший ученик", "Самый плохой ученик"),
      ScaleV(p + "9.", "Самый веселый", "Самый грустный"),
      ScaleV(p + "10.", "Самый умелый", "Самый неумелый"),
      ScaleV(p + "11.", "Имею много друзей", "Не имею друзей"),
      ScaleV(p + "12.", "Самый довольный собой", "Самый недовольный собой"),
  };
}

TSelfyStudentForm::TSelfyStudentForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Бланк \"Самооценка\"");
}

void TSelfyStudentForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
  if (Frames().empty()) return;
  int width = 12 * Frames().front()->width() + 10;
  // on a screen narrower than the twelve scales the main area scrolls sideways
  if (const QScreen* screen = QApplication::primaryScreen()) width = qMin(width, screen->availableGeometry().width());
  setMinimumWidth(width);
  setMaximumWidth(width);
  // tall enough for the scales and a sideways scroll bar under them
  resize(width, pnMain->sizeHint().height() + pnTop->sizeHint().height() + btOk->sizeHint().height() + 36);
}
