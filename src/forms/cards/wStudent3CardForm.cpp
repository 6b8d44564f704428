/*
 * Builds the grade-3 pupil card from the same pupil head and statements as grade 2; only the
 * window title differs.
 */
#include "forms/cards/wStudent3CardForm.h"

#include "forms/cards/wStudent1CardForm.h"

using namespace Qt::Literals::StringLiterals;

TCardTable TStudent3CardForm::Table() {
  TCardTable table = PupilCardHead();
  AppendCardStatements(table, PupilCardStatements());
  return table;
}

TStudent3CardForm::TStudent3CardForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle(u"Форма \"Карта учащегося 3-го класса\""_s);
}

// Base set-up runs before BuildQuestions turns the table into controls.
void TStudent3CardForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
}
