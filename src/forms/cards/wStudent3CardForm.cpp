#include "forms/cards/wStudent3CardForm.h"

#include "forms/cards/wStudent1CardForm.h"

TCardTable TStudent3CardForm::Table() {
  TCardTable table = PupilCardHead();
  AppendCardStatements(table, PupilCardStatements());
  return table;
}

TStudent3CardForm::TStudent3CardForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Карта учащегося 3-го класса\"");
}

void TStudent3CardForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
}
