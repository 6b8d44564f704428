#pragma once
#include "forms/wSetObjParamsForm.h"

// The pupil questionnaire of grade 2: for each of 21 pairs of statements the
// pupil picks the first, the second, or neither.
class TAnkStudent2Form : public TSetParamsForm {
 public:
  explicit TAnkStudent2Form(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
