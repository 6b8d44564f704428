#pragma once
#include "forms/wSetObjParamsForm.h"

// The parent questionnaire of the first grade.  At most three reasons of
// question 13) and two helpers of question 18) can be ticked: at the limit the
// other boxes of the question are disabled.
class TParentAnketForm : public TSetParamsForm {
 public:
  explicit TParentAnketForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
