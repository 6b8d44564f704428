#pragma once
#include "forms/wSetObjParamsForm.h"

// The pupil card of grade 2: the first-grade questions and 31 statements.
class TStudent2CardForm : public TSetParamsForm {
 public:
  explicit TStudent2CardForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
