/*
 * Builds the three parent questionnaire tables as lists of rows, each made by a card helper from a
 * field path, a control name, a caption and its answers. Every function follows one order: the
 * opening questions, AppendMiddle with that grade's list of places, questions 19) and 20), then
 * question 21). Grades 2 and 3 also end with AppendClosing. The first-grade table asks two
 * education questions first and puts the respondent question at 20), where grades 2 and 3 ask it
 * first as 1.1).
 */
#include "forms/cards/uParentAnkets.h"
#include "forms/cards/uParentAnketItems.h"

using namespace Qt::Literals::StringLiterals;

// The parent questionnaires of the final diagnostics of grades 1 to 3.

TCardTable ParentAnketQuestions() {
  using namespace card;
  using namespace parents;
  // Every field path here starts with this prefix, so "1." becomes "ind_talvo_8.1." and "21."
  // becomes the prefix of the matrix rows.
  const QString p = u"ind_talvo_8."_s;
  TCardTable t{
      Radio(p + u"1."_s, u"rgQ1"_s, u"1) Ваше образование"_s, Education(), TCoding::Plain, 1),
      Radio(p + u"2."_s, u"rgQ2"_s, u"2) Образование второго родителя"_s, Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {u"На родительских собраниях"_s, u"На встречах с учителем"_s});
  // Only the first grade asks 19) with RelationReversed() and TCoding::Reversed; grades 2 and 3
  // use Relation() with the default coding.
  t.push_back(Radio(p + u"19."_s, u"rgQ19"_s, u"19) Как Вы оцениваете отношения ребенка с учителем"_s,
                    RelationReversed(), TCoding::Reversed));
  t.push_back(Radio(p + u"20."_s, u"rgQ20"_s, u"20) Кто заполнял анкету"_s, Respondent()));
  // Two rows share the YesNoHard() answers, under the 21) heading with path prefix
  // "ind_talvo_8.21." and name prefix "rgQ21".
  AppendMatrix(t, u"21) Готовы ли Вы"_s, p + u"21."_s, u"rgQ21"_s,
               {u"Участвовать в жизни класса"_s, u"Посещать консультации психолога"_s}, YesNoHard());
  return t;
}

// Asking respondent and age as 1.1) and 1.2) moves education to 2), so there is no second-parent
// question here.
TCardTable Parent2AnketQuestions() {
  using namespace card;
  using namespace parents;
  const QString p = u"ind_talvo_8."_s;
  TCardTable t{
      Radio(p + u"1.1."_s, u"rgQ1_1"_s, u"1.1) Кто заполняет анкету"_s, Respondent()),
      Radio(p + u"1.2."_s, u"rgQ1_2"_s, u"1.2) Ваш возраст"_s, Age()),
      Radio(p + u"2."_s, u"rgQ2"_s, u"2) Ваше образование"_s, Education(), TCoding::Plain, 1),
  };
  // The list of places grows with the grade: two for the first grade, three here and five for the
  // third.
  AppendMiddle(t, {u"На родительских собраниях"_s, u"На встречах с учителем"_s, u"На школьных мероприятиях"_s});
  t.push_back(Radio(p + u"19."_s, u"rgQ19"_s, u"19) Как Вы оцениваете отношения ребенка с учителем"_s, Relation()));
  t.push_back(
      Radio(p + u"20."_s, u"rgQ20"_s, u"20) Как Вы оцениваете отношения ребенка с одноклассниками"_s, Relation()));
  // only the first item of question 21) runs from the better answer down
  t.push_back(Radio(p + u"21.1."_s, u"rgQ21_1"_s, u"21.1) Как изменилось за год отношение ребенка к учебе"_s,
                    {u"Улучшилось"_s, u"Не изменилось"_s, u"Ухудшилось"_s}, TCoding::Reversed));
  // Unlike 21.1), this item uses Change() with the default coding.
  t.push_back(Radio(p + u"21.2."_s, u"rgQ21_2"_s, u"21.2) Как изменилась за год успеваемость ребенка"_s, Change()));
  AppendClosing(t);
  return t;
}

TCardTable Parent3AnketQuestions() {
  using namespace card;
  using namespace parents;
  const QString p = u"ind_talvo_8."_s;
  TCardTable t{
      Radio(p + u"1.1."_s, u"rgQ1_1"_s, u"1.1) Кто заполняет анкету"_s, Respondent()),
      Radio(p + u"1.2."_s, u"rgQ1_2"_s, u"1.2) Ваш возраст"_s, Age()),
      Radio(p + u"2."_s, u"rgQ2"_s, u"2) Ваше образование"_s, Education(), TCoding::Plain, 1),
  };
  AppendMiddle(t, {u"На родительских собраниях"_s, u"На встречах с учителем"_s, u"На школьных мероприятиях"_s,
                   u"На открытых уроках"_s, u"На заседаниях родительского комитета"_s});
  t.push_back(Radio(p + u"19."_s, u"rgQ19"_s, u"19) Как Вы оцениваете отношения ребенка с учителем"_s, Relation()));
  t.push_back(
      Radio(p + u"20."_s, u"rgQ20"_s, u"20) Как Вы оцениваете отношения ребенка с одноклассниками"_s, Relation()));
  // Grade 3 asks 21) as one matrix of six rows sharing Change(), where grade 2 asks two separate
  // radio questions.
  AppendMatrix(
      t, u"21) Как изменилось за год"_s, p + u"21."_s, u"rgQ21"_s,
      {u"Отношение ребенка к учебе"_s, u"Успеваемость ребенка"_s, u"Интерес ребенка к чтению"_s,
       u"Самостоятельность ребенка"_s, u"Отношения ребенка с одноклассниками"_s, u"Уверенность ребенка в себе"_s},
      Change());
  AppendClosing(t);
  return t;
}
