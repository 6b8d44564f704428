#pragma once
#include "forms/wSetObjParamsForm.h"

// Questions 1) to 12) of the pupil cards of grades 1 to 3.
TCardTable PupilCardHead();
// The statements 13) and on of the pupil cards, ticked or not; the first
// grade uses the first 30.
QStringList PupilCardStatements();
// Check boxes chkQ13 ... for "ind_talvo_7.18.1." ...
void AppendCardStatements(TCardTable& table, const QStringList& statements);

// The first-grade pupil card, filled by the teacher.
class TStudent1CardForm : public TSetParamsForm {
 public:
  explicit TStudent1CardForm(QWidget* parent = nullptr);
  void Initialize() override;
  static TCardTable Table();
};
