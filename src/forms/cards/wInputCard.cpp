#include "forms/cards/wInputCard.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "forms/wRadioSelectorFrame.h"

TInputCard::TInputCard(const TInputCardRow& row, QWidget* parent) : TSetParamsForm(parent), CardRow(&row) {
  setWindowTitle(row.Caption);
}

void TInputCard::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(CardRow->Questions());
  for (const TCheckLimit& limit : CardRow->Limits) AddCheckLimit(limit);
  switch (CardRow->Fit) {
    case TCardFit::Content: break;
    case TCardFit::ScreenTall: FitScreenTall(); break;
    case TCardFit::ScaleRow: FitScaleRow(); break;
  }
}

// The pupil questionnaires stand as tall as the screen allows (less 100
// pixels); their scales scroll inside.
void TInputCard::FitScreenTall() {
  const QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  // wide enough for a statement on each side of the scale, as the screen allows
  const int cardWidth = qMin(qMax(width(), 860), screen->availableGeometry().width());
  resize(cardWidth, screen->geometry().height() - 100);
}

// Twelve vertical scales side by side: the card is exactly as wide as they are.
void TInputCard::FitScaleRow() {
  if (Frames().empty()) return;
  int cardWidth = int(Frames().size()) * Frames().front()->width() + 10;
  // on a screen narrower than the scales the main area scrolls sideways
  if (const QScreen* screen = QApplication::primaryScreen())
    cardWidth = qMin(cardWidth, screen->availableGeometry().width());
  setMinimumWidth(cardWidth);
  setMaximumWidth(cardWidth);
  // tall enough for the scales and a sideways scroll bar under them
  resize(cardWidth, pnMain->sizeHint().height() + pnTop->sizeHint().height() + btOk->sizeHint().height() + 36);
}
