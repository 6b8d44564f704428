#include "forms/cards/wParentAnketForm.h"

#include "forms/cards/uParentAnketItems.h"

TCardTable TParentAnketForm::Table() {
  using namespace card;
  using namespace parents;
  const QString p = "ind_talvo_8.";
  TCardTable t{
      Radio(p + "1.", "rgQ1", "1) Ваше образование", Education(), TCoding::Plain, 1),
      Radio(p + "2.", "rgQ2", "2) Образование второго родителя", Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {"На родительских собраниях", "На встречах с учителем"});
  t.push_back(Radio(p + "19.", "rgQ19", "19) Как Вы оцениваете отношения ребенка с учителем", RelationReversed(),
                    TCoding::Reversed));
  t.push_back(Radio(p + "20.", "rgQ20", "20) Кто заполнял анкету", Respondent()));
  AppendMatrix(t, "21) Готовы ли Вы", p + "21.", "rgQ21",
               {"Участвовать в жизни класса", "Посещать консультации психолога"}, YesNoHard());
  return t;
}

TParentAnketForm::TParentAnketForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Анкета родителей\"");
}

void TParentAnketForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
  AddCheckLimit({TCheckLimit::TKind::DisableOthers, card::BoxNames("chkQ13", 10), 3, {}, {}});
  AddCheckLimit({TCheckLimit::TKind::DisableOthers, card::BoxNames("chkQ18", 7), 2, {}, {}});
}
