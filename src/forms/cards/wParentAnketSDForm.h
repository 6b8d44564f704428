#pragma once
#include "forms/wSetObjParamsForm.h"

// The parent questionnaire of the start diagnostics: what it shares with the
// first-grade questionnaire, then its own questions 2) to 28).  A fourth
// reason of question 15) or a third helper is refused with a message.
class TParentAnketSDForm : public TSetParamsForm {
 public:
  explicit TParentAnketSDForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ScrollToTop();
};
