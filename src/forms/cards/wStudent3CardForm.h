#pragma once
#include "forms/wSetObjParamsForm.h"

// The pupil card of grade 3: the first-grade questions and 31 statements.
class TStudent3CardForm : public TSetParamsForm {
 public:
  explicit TStudent3CardForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
