/*
 * Builds the parent questionnaire of the start diagnostics as a card table. Section 1) is numbered
 * 1.1 to 1.8 on screen but writes to the indicators and groups of the shared questionnaire, so its
 * answers land where the final questionnaire's do: for example, 1.1 goes to "ind_talvo_8.20." and
 * 1.2 to "ind_talvo_8.1.". Questions 2) to 28) use the "ind_sd_talvo_8." prefix and "rgSD"/"chkSD"
 * groups, added through two local lambdas. The sd_parents card row refuses a fourth tick in chkQ15
 * and a third in chkQ18.
 */
#include "forms/cards/uParentAnketSD.h"
#include "forms/cards/uParentAnketItems.h"

using namespace Qt::Literals::StringLiterals;

// The parent questionnaire of the start diagnostics: what it shares with the
// first-grade questionnaire, then its own questions 2) to 28).
TCardTable ParentAnketSDQuestions() {
  using namespace card;
  using namespace parents;
  // p is for indicators shared with the final questionnaire; s is for those of the start
  // diagnostics only.
  const QString p = u"ind_talvo_8."_s;
  const QString s = u"ind_sd_talvo_8."_s;
  TCardTable t{
      Heading(u"1) О семье"_s),
      Radio(p + u"20."_s, u"rgQ20"_s, u"1.1) Кто заполняет анкету"_s, Respondent()),
      Radio(p + u"1."_s, u"rgQ1"_s, u"1.2) Ваше образование"_s, Education(), TCoding::Plain, 1),
  };
  AppendChecks(t, u"1.3) Кто проживает вместе с ребенком (отметьте всех)"_s, p + u"4."_s, u"chkQ4"_s, Family());
  AppendChecks(t, u"1.4) Что, по Вашему мнению, может затруднить учебу ребенка"_s, p + u"13."_s, u"chkQ13"_s,
               Reasons());
  // the start questionnaire leaves out items 2 and 5 of the shared list
  t.push_back(Heading(u"1.5) Чем занимается ребенок вне дома"_s));
  const QStringList activities = Activities();
  // Positions stay 1-based and are not renumbered after a skip, so each box keeps the shared
  // indicator of its item: item 3 becomes "ind_talvo_8.14.3." in group "chkQ14_3", and 15 of the
  // 17 items are shown.
  for (int i = 1; i <= activities.size(); ++i) {
    if (i == 2 || i == 5) continue;
    const QString n = QString::number(i);
    t.push_back(Check(p + u"14."_s + n + u'.', u"chkQ14_"_s + n, activities[i - 1]));
  }
  // Seven boxes here, matching the 2-of-7 Refuse limit in the sd_parents row.
  AppendChecks(t, u"1.6) Кто будет помогать ребенку готовить уроки (не более двух)"_s, p + u"18."_s, u"chkQ18"_s,
               Helpers());
  // Two rows only, still on the shared question 16 indicator.
  AppendMatrix(t, u"1.7) Как часто Вы собираетесь бывать в школе"_s, p + u"16."_s, u"rgQ16"_s,
               {u"На родительских собраниях"_s, u"На встречах с учителем"_s}, Frequency());
  AppendMatrix(t, u"1.8) Готовы ли Вы"_s, p + u"21."_s, u"rgQ21"_s,
               {u"Участвовать в жизни класса"_s, u"Посещать консультации психолога"_s}, YesNoHard());

  // Captures t by reference and derives all three names from n. For example, radio(3, ...) appends
  // indicator "ind_sd_talvo_8.3.", group "rgSD3" and caption "3) Посещал…"; the coding defaults to
  // Plain.
  const auto radio = [&](int n, const QString& title, const QStringList& items, TCoding coding = TCoding::Plain) {
    t.push_back(Radio(s + QString::number(n) + u'.', u"rgSD"_s + QString::number(n),
                      QString::number(n) + u") "_s + title, items, coding));
  };
  // The box group is passed in explicitly, while the caption and indicator still come from n.
  const auto checks = [&](int n, const QString& title, const QString& boxes, const QStringList& items) {
    AppendChecks(t, QString::number(n) + u") "_s + title, s + QString::number(n) + u'.', boxes, items);
  };
  radio(2, u"Сколько лет исполнилось ребенку к 1 сентября"_s,
        {u"Меньше 6,5 лет"_s, u"От 6,5 до 7 лет"_s, u"7 лет и старше"_s});
  radio(3, u"Посещал ли ребенок детский сад"_s, {u"Не посещал"_s, u"Меньше года"_s, u"1-2 года"_s, u"Больше 2 лет"_s});
  radio(4, u"Занимался ли ребенок в группе подготовки к школе"_s, {u"Нет"_s, u"Да"_s});
  radio(5, u"Кто в основном готовил ребенка к школе"_s,
        {u"Детский сад"_s, u"Родители"_s, u"Курсы подготовки к школе"_s, u"Репетитор"_s});
  radio(6, u"Умеет ли ребенок читать"_s,
        {u"Не умеет"_s, u"Знает отдельные буквы"_s, u"Читает по слогам"_s, u"Читает целыми словами"_s});
  // MoodReversed starts with its best answer, so it needs TCoding::Reversed here as on the shared
  // cards.
  radio(7, u"С каким желанием ребенок пошел в школу"_s, MoodReversed(), TCoding::Reversed);
  radio(8, u"Умеет ли ребенок считать"_s, {u"Не умеет"_s, u"В пределах 10"_s, u"В пределах 20"_s, u"Больше 20"_s});
  checks(9, u"Что ребенок умеет делать самостоятельно"_s, u"chkSD9"_s,
         {u"Одеваться"_s, u"Собирать портфель"_s, u"Готовить рабочее место"_s, u"Следить за своими вещами"_s,
          u"Соблюдать режим дня"_s, u"Выполнять поручения по дому"_s, u"Добираться до школы"_s,
          u"Занимать себя в свободное время"_s});
  radio(10, u"Сколько времени в день ребенок проводит у компьютера или телевизора"_s,
        {u"Меньше часа"_s, u"От 1 до 2 часов"_s, u"Больше 2 часов"_s});
  checks(11, u"Чем любит заниматься ребенок"_s, u"chkSD11"_s,
         {u"Рисовать"_s, u"Лепить, мастерить"_s, u"Слушать сказки"_s, u"Читать"_s, u"Играть в подвижные игры"_s,
          u"Играть в настольные игры"_s, u"Конструировать"_s, u"Петь, танцевать"_s, u"Играть в компьютерные игры"_s,
          u"Другое"_s});
  radio(12, u"Как часто Вы читаете ребенку книги"_s, Frequency());
  radio(13, u"Есть ли у ребенка дома свое рабочее место"_s, {u"Нет"_s, u"Да"_s});
  radio(14, u"Как ребенок общается со сверстниками"_s, {u"С трудом"_s, u"По-разному"_s, u"Легко"_s});
  // Built by hand rather than with checks(), so the boxes are "chkQ15_1" to "chkQ15_12", the
  // twelve boxes whose 3-tick Refuse limit the sd_parents row sets.
  t.push_back(Heading(u"15) В чем Вы видите возможные причины трудностей в обучении (не более трех)"_s));
  const QStringList reasons{u"В усложненных программах обучения"_s,
                            u"В большом объеме домашних заданий"_s,
                            u"В недостаточном внимании учителя"_s,
                            u"В состоянии здоровья ребенка"_s,
                            u"В неусидчивости, невнимательности ребенка"_s,
                            u"В отсутствии интереса к учебе"_s,
                            u"В недостаточной подготовке к школе"_s,
                            u"В трудностях общения с одноклассниками"_s,
                            u"В недостатке времени у родителей"_s,
                            u"В большом числе учеников в классе"_s,
                            u"В смене привычного режима дня"_s,
                            u"Другое"_s};
  for (int i = 1; i <= reasons.size(); ++i) {
    const QString n = QString::number(i);
    // Each caption carries a "15.n) " prefix, unlike the activity boxes above, and each indicator
    // is "ind_sd_talvo_8.15.n.".
    t.push_back(Check(s + u"15."_s + n + u'.', u"chkQ15_"_s + n, u"15."_s + n + u") "_s + reasons[i - 1]));
  }
  radio(16, u"Как часто ребенок болеет"_s, Frequency());
  radio(17, u"Есть ли у ребенка хронические заболевания"_s, YesNoHard());
  radio(18, u"Сколько раз ребенок болел в прошлом году"_s,
        {u"Не болел"_s, u"1-2 раза"_s, u"3-4 раза"_s, u"Чаще 4 раз"_s});
  radio(19, u"Сколько времени ребенок гуляет на свежем воздухе"_s,
        {u"Меньше часа"_s, u"От 1 до 2 часов"_s, u"Больше 2 часов"_s});
  // Reversed because this list, like 22), puts its best answer first.
  radio(20, u"Как ребенок засыпает вечером"_s, {u"Легко"_s, u"По-разному"_s, u"С трудом"_s}, TCoding::Reversed);
  radio(21, u"Во сколько ребенок обычно ложится спать"_s,
        {u"До 21 часа"_s, u"С 21 до 22 часов"_s, u"После 22 часов"_s});
  radio(22, u"Как Вы оцениваете готовность ребенка к школе"_s, {u"Высокая"_s, u"Средняя"_s, u"Низкая"_s},
        TCoding::Reversed);
  radio(23, u"Будет ли ребенок посещать группу продленного дня"_s, YesNoHard());
  checks(24, u"Какая помощь школы Вам нужна"_s, u"chkSD24"_s,
         {u"Консультации учителя"_s, u"Консультации психолога"_s, u"Консультации логопеда"_s, u"Консультации врача"_s,
          u"Лекции для родителей"_s, u"Занятия в кружках для ребенка"_s, u"Помощь в организации досуга"_s,
          u"Помощь не нужна"_s});
  radio(25, u"Ваш возраст"_s, Age());
  checks(26, u"Откуда Вы узнаете о школьной жизни ребенка"_s, u"chkSD26"_s,
         {u"От учителя"_s, u"На родительских собраниях"_s, u"На сайте школы"_s, u"Из электронного дневника"_s,
          u"От других родителей"_s, u"От ребенка"_s});
  radio(27, u"Работаете ли Вы"_s, {u"Не работаю"_s, u"Работаю неполный день"_s, u"Работаю полный день"_s});
  radio(28, u"Готовы ли Вы участвовать в жизни класса"_s, YesNoHard());
  // The table's order is the card's layout order.
  return t;
}
