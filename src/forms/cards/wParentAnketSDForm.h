#pragma once
#include "forms/cards/wInputCard.h"

// The parent questionnaire of the start diagnostics ("sd_parents"): a table
// card that also goes back to its first question whenever it is shown.
class TParentAnketSDForm : public TInputCard {
 public:
  explicit TParentAnketSDForm(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ScrollToTop();
};
