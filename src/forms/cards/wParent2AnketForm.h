#pragma once
#include "forms/wSetObjParamsForm.h"

// The parent questionnaire of grade 2.
class TParent2AnketForm : public TSetParamsForm {
 public:
  explicit TParent2AnketForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
