#pragma once
#include "forms/wSetObjParamsForm.h"

// The first-grader card of the start diagnostics: weight, height, groups,
// readiness for school and statements answered no / yes / cannot say.
class TStudent1SDCardForm : public TSetParamsForm {
 public:
  explicit TStudent1SDCardForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
