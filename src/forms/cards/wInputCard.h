#pragma once
#include "forms/cards/uInputCardRows.h"
#include "forms/wSetObjParamsForm.h"

// The input card: a TSetParamsForm that builds the questions, the check-box
// limits, the caption and the fit of one row of InputCardRows().  A card
// with behaviour of its own derives from it (TParentAnketSDForm).
class TInputCard : public TSetParamsForm {
 public:
  explicit TInputCard(const TInputCardRow& row, QWidget* parent = nullptr);
  void Initialize() override;

 private:
  void FitScreenTall();
  void FitScaleRow();

  const TInputCardRow* CardRow;
};

// Names three cards had as classes of their own, still used by tests.
using TStudent1CardForm = TInputCard;
using TParentAnketForm = TInputCard;
using TSelfyStudentForm = TInputCard;
