/*
 * Defines the grade 3 parent questionnaire form. Table builds the same rows as
 * Parent3AnketQuestions, with five meeting places and question 21) as a six-row matrix. Initialize
 * runs the base setup, then builds the questions from a new table.
 */
#include "forms/cards/wParent3AnketForm.h"

#include "forms/cards/uParentAnketItems.h"

TCardTable TParent3AnketForm::Table() {
  using namespace card;
  using namespace parents;
  const QString p = "ind_talvo_8.";
  TCardTable t{
      Radio(p + "1.1.", "rgQ1_1", "1.1) Кто заполняет анкету", Respondent()),
      Radio(p + "1.2.", "rgQ1_2", "1.2) Ваш возраст", Age()),
      Radio(p + "2.", "rgQ2", "2) Ваше образование", Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {"На родительских собраниях", "На встречах с учителем", "На школьных мероприятиях",
                   "На открытых уроках", "На заседаниях родительского комитета"});
  t.push_back(Radio(p + "19.", "rgQ19", "19) Как Вы оцениваете отношения ребенка с учителем", Relation()));
  t.push_back(Radio(p + "20.", "rgQ20", "20) Как Вы оцениваете отношения ребенка с одноклассниками", Relation()));
  // The six rows share the Change() answers and take path prefix "ind_talvo_8.21." and name prefix
  // "rgQ21".
  AppendMatrix(t, "21) Как изменилось за год", p + "21.", "rgQ21",
               {"Отношение ребенка к учебе", "Успеваемость ребенка", "Интерес ребенка к чтению",
                "Самостоятельность ребенка", "Отношения ребенка с одноклассниками", "Уверенность ребенка в себе"},
               Change());
  AppendClosing(t);
  return t;
}

TParent3AnketForm::TParent3AnketForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Анкета родителей\"");
}

void TParent3AnketForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
}
