/*
 * Builds the grade-2 pupil card: its question table is the shared pupil head followed by the
 * shared pupil statements, and Initialize lays those questions out.
 */
#include "forms/cards/wStudent2CardForm.h"

#include "forms/cards/wStudent1CardForm.h"

using namespace Qt::Literals::StringLiterals;

TCardTable TStudent2CardForm::Table() {
  TCardTable table = PupilCardHead();
  AppendCardStatements(table, PupilCardStatements());
  return table;
}

TStudent2CardForm::TStudent2CardForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle(u"Форма \"Карта учащегося 2-го класса\""_s);
}

void TStudent2CardForm::Initialize() {
  // The base form is set up first, then the table is built into the form's controls.
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
}
