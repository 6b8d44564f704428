#include "forms/cards/uPupilQuestionnaire.h"

#include <QApplication>
#include <QScreen>

#include "forms/wSetObjParamsForm.h"

void FitPupilQuestionnaire(TSetParamsForm* card) {
  const QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  card->resize(qMax(card->width(), 860), screen->geometry().height() - 100);
}
