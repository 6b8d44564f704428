#pragma once
#include "forms/wSetObjParamsForm.h"

// The parent questionnaire of grade 3.
class TParent3AnketForm : public TSetParamsForm {
 public:
  explicit TParent3AnketForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
