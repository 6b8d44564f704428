#include "forms/cards/uPupilQuestionnaire.h"

#include <QApplication>
#include <QScreen>

#include "forms/wSetObjParamsForm.h"

void FitPupilQuestionnaire(TSetParamsForm* card) {
  const QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  // wide enough for a statement on each side of the scale, as the screen allows
  const int width = qMin(qMax(card->width(), 860), screen->availableGeometry().width());
  card->resize(width, screen->geometry().height() - 100);
}
