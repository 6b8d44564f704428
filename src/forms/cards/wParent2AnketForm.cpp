/*
 * Defines the grade 2 parent questionnaire form. Table builds the rows, the same ones
 * Parent2AnketQuestions builds. Initialize runs the base setup and then builds the questions from
 * a freshly made table.
 */
#include "forms/cards/wParent2AnketForm.h"

#include "forms/cards/uParentAnketItems.h"

TCardTable TParent2AnketForm::Table() {
  using namespace card;
  using namespace parents;
  const QString p = "ind_talvo_8.";
  TCardTable t{
      Radio(p + "1.1.", "rgQ1_1", "1.1) Кто заполняет анкету", Respondent()),
      Radio(p + "1.2.", "rgQ1_2", "1.2) Ваш возраст", Age()),
      Radio(p + "2.", "rgQ2", "2) Ваше образование", Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {"На родительских собраниях", "На встречах с учителем", "На школьных мероприятиях"});
  t.push_back(Radio(p + "19.", "rgQ19", "19) Как Вы оцениваете отношения ребенка с учителем", Relation()));
  t.push_back(Radio(p + "20.", "rgQ20", "20) Как Вы оцениваете отношения ребенка с одноклассниками", Relation()));
  // only the first item of question 21) runs from the better answer down
  t.push_back(Radio(p + "21.1.", "rgQ21_1", "21.1) Как изменилось за год отношение ребенка к учебе",
                    {"Улучшилось", "Не изменилось", "Ухудшилось"}, TCoding::Reversed));
  // Unlike 21.1), this item uses Change() with the default coding rather than TCoding::Reversed.
  t.push_back(Radio(p + "21.2.", "rgQ21_2", "21.2) Как изменилась за год успеваемость ребенка", Change()));
  AppendClosing(t);
  return t;
}

TParent2AnketForm::TParent2AnketForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Анкета родителей\"");
}

void TParent2AnketForm::Initialize() {
  // The base form is set up first, and only then are the questions built into it.
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
}
