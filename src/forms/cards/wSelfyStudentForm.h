#pragma once
#include "forms/wSetObjParamsForm.h"

// The self-assessment blank: twelve vertical scales side by side, each from
// "the best" at the top to "the worst" at the bottom.
class TSelfyStudentForm : public TSetParamsForm {
 public:
  explicit TSelfyStudentForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
