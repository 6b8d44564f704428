/*
 * Builds the first-grader start card: the body questions 1) to 4), readiness question 5), and two
 * matrices whose rows each offer no, yes or cannot say. Rows are keyed by their own number n
 * rather than by their position. A gap in a list therefore leaves a gap in paths and names instead
 * of shifting the later ones.
 */
#include <utility>
#include <vector>

#include "forms/cards/uPupilCards.h"
#include "forms/cards/uStudent1SDCard.h"

using namespace Qt::Literals::StringLiterals;

// Weight, height and groups as on every pupil card, readiness for school and
// statements answered no / yes / cannot say.
TCardTable Student1SDCardQuestions() {
  using namespace card;
  // The answers and headings differ only in the hyphenated third heading; both lists must keep
  // three items in the same order.
  const QStringList answers{u"нет"_s, u"да"_s, u"затрудняюсь ответить"_s};
  const QStringList headings{u"нет"_s, u"да"_s, u"затруд- няюсь ответить"_s};
  TCardTable t = PupilBodyQuestions();
  // Question 5) is stored at path "ind_talvo_7.10.", not 7.5.
  t.push_back(Radio(u"ind_talvo_7.10."_s, u"rgQ5"_s, u"5) Уровень готовности ребенка к школе "_s,
                    {u"Низкий"_s, u"Средний"_s, u"Высокий"_s}));
  // statement 24 was dropped from the start card; the others keep their numbers
  const std::vector<std::pair<int, QString>> statements{
      {1, u"Ребенок охотно идет в школу"_s},
      {2, u"Умеет слушать объяснения учителя"_s},
      {3, u"Понимает и выполняет инструкции учителя"_s},
      {4, u"Может сосредоточиться на задании 10-15 минут"_s},
      {5, u"Быстро утомляется на уроках"_s},
      {6, u"Легко вступает в контакт со сверстниками"_s},
      {7, u"Легко вступает в контакт со взрослыми"_s},
      {8, u"Умеет работать по образцу"_s},
      {9, u"Знает буквы"_s},
      {10, u"Читает по слогам"_s},
      {11, u"Читает целыми словами"_s},
      {12, u"Умеет считать в пределах 10"_s},
      {13, u"Решает простые задачи на сложение и вычитание"_s},
      {14, u"Правильно держит ручку и карандаш"_s},
      {15, u"Ориентируется на листе бумаги"_s},
      {16, u"Связно рассказывает о событиях"_s},
      {17, u"Имеет нарушения звукопроизношения"_s},
      {18, u"Часто отвлекается на уроках"_s},
      {19, u"Бывает тревожным, плаксивым"_s},
      {20, u"Конфликтует с одноклассниками"_s},
      {21, u"Проявляет познавательный интерес"_s},
      {22, u"Самостоятельно обслуживает себя (одевается, собирает портфель)"_s},
      {23, u"Соблюдает правила поведения в школе"_s},
      {25, u"Нуждается в помощи логопеда"_s},
      {26, u"Нуждается в помощи психолога"_s},
  };
  t.push_back(MatrixHeading(u"6) Отметьте, насколько утверждение относится к ребенку"_s, headings));
  // For n = 25 this gives path "ind_talvo_7.18.25.", name "rgS25" and caption "6.25) Нуждается в
  // помощи логопеда"; no rgS24 is made.
  for (const auto& [n, text] : statements)
    t.push_back(MatrixRow(u"ind_talvo_7.18."_s + QString::number(n) + u'.', u"rgS"_s + QString::number(n),
                          u"6."_s + QString::number(n) + u") "_s + text, answers));
  // These numbers skip 4 and jump to 31, and they go into paths under "ind_sd_talvo_7.6.".
  const std::vector<std::pair<int, QString>> beforeSchool{
      {1, u"посещал детский сад"_s},          {2, u"занимался в группе подготовки к школе"_s},
      {3, u"занимался с логопедом"_s},        {5, u"занимался с психологом"_s},
      {6, u"занимался в кружках, секциях"_s}, {31, u"готовился к школе дома"_s},
  };
  t.push_back(MatrixHeading(u"7) До школы ребенок"_s, headings));
  // Captions of 7) carry no number. For example, n = 31 gives "ind_sd_talvo_7.6.31." and "rgB31".
  for (const auto& [n, text] : beforeSchool)
    t.push_back(
        MatrixRow(u"ind_sd_talvo_7.6."_s + QString::number(n) + u'.', u"rgB"_s + QString::number(n), text, answers));
  return t;
}
