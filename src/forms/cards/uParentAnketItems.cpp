/*
 * Supplies the answer lists shared by the parent questionnaires, plus two helpers that append the
 * common question rows to a card table. Each list function builds a new QStringList on every call,
 * and an item's position in its list is what the card turns into a code. AppendMiddle and
 * AppendClosing append rows in layout order. Their indicators are "ind_talvo_8." followed by the
 * question number, and their group names are "rgQ"/"chkQ" followed by the same number. The
 * start-diagnostics card reuses several of these indicators and group names, so reordering a list
 * changes the codes on every card that uses it.
 */
#include "forms/cards/uParentAnketItems.h"

using namespace Qt::Literals::StringLiterals;

namespace parents {

QStringList Education() {
  return {u"Основное общее (9 классов)"_s, u"Среднее общее (11 классов)"_s, u"Среднее профессиональное"_s, u"Высшее"_s};
}
QStringList Children() { return {u"Один ребенок"_s, u"Двое детей"_s, u"Трое и более детей"_s}; }
QStringList Family() {
  return {u"Мать"_s,
          u"Отец"_s,
          u"Отчим или мачеха"_s,
          u"Бабушка и (или) дедушка"_s,
          u"Братья и (или) сестры"_s,
          u"Другие родственники"_s,
          u"Опекун"_s};
}
QStringList TimeHomework() {
  return {u"Меньше 30 минут"_s, u"От 30 минут до 1 часа"_s, u"От 1 до 2 часов"_s, u"Больше 2 часов"_s};
}
// Paired with TCoding::Reversed wherever it is used here and on the start card.
QStringList MoodReversed() { return {u"С удовольствием"_s, u"По-разному"_s, u"Неохотно"_s}; }
QStringList CopingReversed() { return {u"Легко"_s, u"С небольшими трудностями"_s, u"С большим трудом"_s}; }
// Used both as single questions and as the columns of the question 16) matrix.
QStringList Frequency() { return {u"Никогда или почти никогда"_s, u"Иногда"_s, u"Часто"_s}; }
QStringList Likes() {
  return {u"Уроки"_s,           u"Общение с одноклассниками"_s,   u"Учитель"_s,
          u"Перемены и игры"_s, u"Кружки и внеурочные занятия"_s, u"Ничего не нравится"_s};
}
QStringList Dislikes() {
  return {u"Большая нагрузка"_s,     u"Строгие требования"_s, u"Отношения с одноклассниками"_s,
          u"Отношения с учителем"_s, u"Ранний подъем"_s,      u"Все нравится"_s};
}
QStringList YesNoHard() { return {u"Нет"_s, u"Да"_s, u"Затрудняюсь ответить"_s}; }
// Its ten entries must stay in step with the 10-box limit on chkQ13 in the card rows.
QStringList Reasons() {
  return {u"Сложная программа"_s,
          u"Большой объем домашних заданий"_s,
          u"Недостаток внимания учителя"_s,
          u"Плохое самочувствие, болезни"_s,
          u"Неусидчивость, невнимательность"_s,
          u"Отсутствие интереса к учебе"_s,
          u"Недостаточная подготовка к школе"_s,
          u"Отношения с одноклассниками"_s,
          u"Недостаток помощи со стороны семьи"_s,
          u"Другое"_s};
}
// The start card skips positions 2 and 5 by number, so inserting or moving an item changes which
// activities it drops.
QStringList Activities() {
  return {u"Спортивная секция"_s,
          u"Плавание"_s,
          u"Музыкальная школа"_s,
          u"Художественная студия"_s,
          u"Танцы"_s,
          u"Театральная студия"_s,
          u"Иностранный язык"_s,
          u"Шахматы"_s,
          u"Техническое творчество"_s,
          u"Занятия с репетитором"_s,
          u"Подготовительные занятия при школе"_s,
          u"Воскресная школа"_s,
          u"Компьютерные курсы"_s,
          u"Туризм, краеведение"_s,
          u"Вокал, хор"_s,
          u"Другие занятия"_s,
          u"Нигде не занимается"_s};
}
// The columns of the question 15) matrix; SatisfiedWith gives its rows.
QStringList Satisfaction() {
  return {u"Не удовлетворен"_s, u"Скорее не удовлетворен"_s, u"Скорее удовлетворен"_s, u"Полностью удовлетворен"_s};
}
QStringList SatisfiedWith() {
  return {u"Качеством обучения"_s,
          u"Отношением учителя к ребенку"_s,
          u"Сведениями об успехах ребенка"_s,
          u"Объемом домашних заданий"_s,
          u"Организацией питания"_s,
          u"Медицинским обслуживанием"_s,
          u"Организацией продленного дня"_s,
          u"Внеурочной деятельностью"_s,
          u"Безопасностью в школе"_s,
          u"Санитарным состоянием школы"_s,
          u"Оснащением классов"_s,
          u"Работой библиотеки"_s,
          u"Школьными праздниками и мероприятиями"_s,
          u"Взаимодействием школы с родителями"_s,
          u"Школой в целом"_s};
}
// Its seven entries must stay in step with the 7-box chkQ18 limits of the parent card rows.
QStringList Helpers() {
  return {u"Мама"_s,
          u"Папа"_s,
          u"Другие родственники"_s,
          u"Никто не помогает. В помощи не нуждается"_s,
          u"Никто не помогает. Должна помогать школа"_s,
          u"Если будет надо, наймем репетитора"_s,
          u"Другое"_s};
}
QStringList Relation() { return {u"Плохие"_s, u"Нейтральные"_s, u"Хорошие"_s}; }
QStringList RelationReversed() { return {u"Хорошие"_s, u"Нейтральные"_s, u"Плохие"_s}; }
QStringList Respondent() { return {u"Мать"_s, u"Отец"_s, u"Другие родственники"_s}; }
QStringList Age() { return {u"До 25 лет"_s, u"25-35 лет"_s, u"36-45 лет"_s, u"Старше 45 лет"_s}; }
QStringList Change() { return {u"Ухудшилось"_s, u"Не изменилось"_s, u"Улучшилось"_s}; }

// Questions are numbered from 3) because each card adds its own first questions before this call.
// Only question 16) takes its rows from the caller, so each card can name its own places of visit.
void AppendMiddle(TCardTable& t, const QStringList& visits) {
  using namespace card;
  const QString p = u"ind_talvo_8."_s;
  t.push_back(Radio(p + u"3."_s, u"rgQ3"_s, u"3) Сколько детей в семье"_s, Children()));
  AppendChecks(t, u"4) Кто проживает вместе с ребенком (отметьте всех)"_s, p + u"4."_s, u"chkQ4"_s, Family());
  t.push_back(Radio(p + u"5."_s, u"rgQ5"_s, u"5) Сколько времени ребенок тратит на домашние задания"_s, TimeHomework(),
                    TCoding::Plain, 2));
  t.push_back(Radio(p + u"6."_s, u"rgQ6"_s, u"6) С каким настроением ребенок обычно идет в школу"_s, MoodReversed(),
                    TCoding::Reversed));
  t.push_back(Radio(p + u"7."_s, u"rgQ7"_s, u"7) Как ребенок справляется с учебной нагрузкой"_s, CopingReversed(),
                    TCoding::Reversed));
  t.push_back(Radio(p + u"8."_s, u"rgQ8"_s, u"8) Рассказывает ли ребенок дома о школе"_s, Frequency()));
  AppendChecks(t, u"9) Что нравится ребенку в школе"_s, p + u"9."_s, u"chkQ9"_s, Likes());
  AppendChecks(t, u"10) Что не нравится ребенку в школе"_s, p + u"10."_s, u"chkQ10"_s, Dislikes());
  t.push_back(Radio(p + u"11."_s, u"rgQ11"_s, u"11) Занимаетесь ли Вы с ребенком дополнительно"_s, Frequency()));
  t.push_back(Radio(p + u"12."_s, u"rgQ12"_s, u"12) Испытывает ли ребенок трудности в учебе"_s, YesNoHard()));
  // The "at most three" in the caption is enforced by a card's limit rows, not here.
  AppendChecks(t, u"13) Причины трудностей в учебе (не более трех)"_s, p + u"13."_s, u"chkQ13"_s, Reasons());
  AppendChecks(t, u"14) Чем занимается ребенок вне школы"_s, p + u"14."_s, u"chkQ14"_s, Activities());
  AppendMatrix(t, u"15) Насколько Вы удовлетворены"_s, p + u"15."_s, u"rgQ15"_s, SatisfiedWith(), Satisfaction());
  AppendMatrix(t, u"16) Как часто Вы бываете в школе"_s, p + u"16."_s, u"rgQ16"_s, visits, Frequency());
  t.push_back(Radio(p + u"17."_s, u"rgQ17"_s, u"17) Проверяете ли Вы выполнение домашних заданий"_s, Frequency()));
  // The "at most two" cap comes, like question 13), from the card row's limits.
  AppendChecks(t, u"18) Кто помогает ребенку готовить уроки (не более двух)"_s, p + u"18."_s, u"chkQ18"_s, Helpers());
}

// Question 24 is the only indicator here with a sub-number, "24.1.", so its answer lands under
// that indicator rather than "24.".
void AppendClosing(TCardTable& t) {
  using namespace card;
  const QString p = u"ind_talvo_8."_s;
  t.push_back(Radio(p + u"22."_s, u"rgQ22"_s, u"22) Пользуетесь ли Вы электронным дневником"_s, Frequency()));
  t.push_back(
      Radio(p + u"23."_s, u"rgQ23"_s, u"23) Посещает ли ребенок группу продленного дня"_s, {u"Нет"_s, u"Да"_s}));
  t.push_back(Radio(p + u"24.1."_s, u"rgQ24"_s, u"24) Готовы ли Вы участвовать в жизни класса"_s, YesNoHard()));
}

}  // namespace parents
