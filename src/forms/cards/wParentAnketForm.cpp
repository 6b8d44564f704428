/*
 * Defines the first-grade parent questionnaire form. Table builds the same rows as
 * ParentAnketQuestions. Initialize builds the questions, then puts tick limits on two groups of
 * check boxes.
 */
#include "forms/cards/wParentAnketForm.h"

#include "forms/cards/uParentAnketItems.h"

using namespace Qt::Literals::StringLiterals;

TCardTable TParentAnketForm::Table() {
  using namespace card;
  using namespace parents;
  const QString p = u"ind_talvo_8."_s;
  TCardTable t{
      Radio(p + u"1."_s, u"rgQ1"_s, u"1) Ваше образование"_s, Education(), TCoding::Plain, 1),
      Radio(p + u"2."_s, u"rgQ2"_s, u"2) Образование второго родителя"_s, Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {u"На родительских собраниях"_s, u"На встречах с учителем"_s});
  t.push_back(Radio(p + u"19."_s, u"rgQ19"_s, u"19) Как Вы оцениваете отношения ребенка с учителем"_s,
                    RelationReversed(), TCoding::Reversed));
  t.push_back(Radio(p + u"20."_s, u"rgQ20"_s, u"20) Кто заполнял анкету"_s, Respondent()));
  AppendMatrix(t, u"21) Готовы ли Вы"_s, p + u"21."_s, u"rgQ21"_s,
               {u"Участвовать в жизни класса"_s, u"Посещать консультации психолога"_s}, YesNoHard());
  return t;
}

TParentAnketForm::TParentAnketForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle(u"Форма \"Анкета родителей\""_s);
}

void TParentAnketForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
  // The limits are added after BuildQuestions because they name boxes by name. BoxNames takes a
  // first name and a count: ten boxes from chkQ13 with a limit of 3, and seven boxes from chkQ18
  // with a limit of 2.
  AddCheckLimit({TCheckLimit::TKind::DisableOthers, card::BoxNames(u"chkQ13"_s, 10), 3, {}, {}});
  AddCheckLimit({TCheckLimit::TKind::DisableOthers, card::BoxNames(u"chkQ18"_s, 7), 2, {}, {}});
}
