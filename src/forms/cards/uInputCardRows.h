#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "forms/uCardQuestions.h"

// The input cards as data: one row per card, read by the one card class
// (TInputCard).  A card that differs from the others only in its questions,
// caption, check-box limits or fit is a row here and nothing else.

// How a card sizes itself once its questions are built.
enum class TCardFit {
  Content,     // the size its layout asks for
  ScreenTall,  // as tall as the screen less 100 pixels: the pupil questionnaires
  ScaleRow,    // exactly as wide as its vertical scales side by side: the self-assessment blank
};

struct TInputCardRow {
  QString Key;                      // the form item's "inputform" key
  QString Caption;                  // the window title
  TCardTable (*Questions)();        // the card's questions, in layout order
  std::vector<TCheckLimit> Limits;  // rules on groups of check boxes
  TCardFit Fit = TCardFit::Content;
};

// Every card, in the order of the card family.
const std::vector<TInputCardRow>& InputCardRows();
// The row of a key, or none for a key that names no card.
const TInputCardRow* InputCardRowOf(const QString& key);
