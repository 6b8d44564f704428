/*
 * Builds the pupil card tables that the teacher fills for grades 1 to 3. PupilBodyQuestions gives
 * questions 1) to 4), PupilCardHead appends 5) to 12) to them, and AppendCardStatements turns a
 * list of statements into a heading followed by numbered check boxes. Student1CardQuestions passes
 * only the first 30 of the 31 statements, Student2CardQuestions passes all of them, and grade 3
 * returns grade 2's table. Each call builds a new table.
 */
#include "forms/cards/uPupilCards.h"

using namespace Qt::Literals::StringLiterals;

// The start card of the first grade also begins with these rows, so a change here changes it too.
// The two numbers after each entry caption are its bounds: 10 to 99 kg and 50 to 200 cm.
TCardTable PupilBodyQuestions() {
  using namespace card;
  return {
      Number(u"ind_talvo_7.1."_s, u"eQ1"_s, u"1) Масса тела в кг (целое число)"_s, 10, 99),
      Number(u"ind_talvo_7.2."_s, u"eQ2"_s, u"2) Рост в см (целое число)"_s, 50, 200),
      Radio(u"ind_talvo_7.3."_s, u"rgQ3"_s, u"3) Физкультурная группа"_s,
            {u"Освобожден"_s, u"Вспомогательная"_s, u"Основная"_s}, TCoding::Shifted),
      Radio(u"ind_talvo_7.4."_s, u"rgQ4"_s, u"4) Группа здоровья"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s},
            TCoding::Shifted),
  };
}

// The pupil cards of grades 1 to 3, filled by the teacher: questions 1) to
// 12), then the statements that apply to the pupil, ticked or not.
namespace {

TCardTable PupilCardHead() {
  using namespace card;
  // Questions 6) to 8) share the frequency answers. Each matrix row takes the same level list that
  // heads the matrix, so the columns line up.
  const QStringList frequency{u"Никогда или почти никогда"_s, u"Иногда"_s, u"Часто"_s};
  const QStringList level{u"Низкий"_s, u"Средний"_s, u"Высокий"_s};
  // Paths continue from "ind_talvo_7.5." on, but from 10) on the question and path numbers part:
  // 10а) to 10е) are 7.10 to 7.15, 11) is 7.16 and 12) is 7.17.
  TCardTable t = PupilBodyQuestions();
  const TCardTable rest{
      Number(u"ind_talvo_7.5."_s, u"eQ5"_s, u"5) Сколько дней ребенок пропустил по болезни в учебном году "_s, 0, 366),
      Radio(u"ind_talvo_7.6."_s, u"rgQ6"_s, u"6) Как часто ребенок жалуется на плохое самочувствие"_s, frequency),
      Radio(u"ind_talvo_7.7."_s, u"rgQ7"_s, u"7) Как часто ребенок выглядит утомленным на уроках"_s, frequency),
      Radio(u"ind_talvo_7.8."_s, u"rgQ8"_s, u"8) Как часто ребенок бывает невнимателен на уроках"_s, frequency),
      Radio(u"ind_talvo_7.9."_s, u"rgQ9"_s, u"9) Посещает ли ребенок группу продленного дня"_s, {u"Нет"_s, u"Да"_s}),
      MatrixHeading(u"10) Оцените у ребенка уровень"_s, level),
      MatrixRow(u"ind_talvo_7.10."_s, u"rgQ10a"_s, u"а) развития речи"_s, level),
      MatrixRow(u"ind_talvo_7.11."_s, u"rgQ10b"_s, u"б) развития мелкой моторики"_s, level),
      MatrixRow(u"ind_talvo_7.12."_s, u"rgQ10c"_s, u"в) познавательной активности"_s, level),
      MatrixRow(u"ind_talvo_7.13."_s, u"rgQ10d"_s, u"г) произвольности поведения"_s, level),
      MatrixRow(u"ind_talvo_7.14."_s, u"rgQ10e"_s, u"д) учебной мотивации"_s, level),
      MatrixRow(u"ind_talvo_7.15."_s, u"rgQ10f"_s, u"е) самостоятельности в учебной работе"_s, level),
      Radio(u"ind_talvo_7.16."_s, u"rgQ11"_s, u"11) Какой, по Вашему мнению, уровень самооценки ученика"_s,
            {u"Заниженный"_s, u"Адекватный"_s, u"Завышенный"_s}),
      Radio(u"ind_talvo_7.17."_s, u"rgQ12"_s,
            u"12) Оцените, сколько примерно учеников класса хорошо относятся к ребенку"_s,
            {u"Практически никто"_s, u"Меньше половины"_s, u"Около половины"_s, u"Больше половины"_s,
             u"Практически все"_s}),
  };
  // The rest is appended after the body questions, so the order stays 1) to 12).
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}

QStringList PupilCardStatements() {
  return {u"Легко включается в работу на уроке"_s,
          u"Быстро утомляется, к концу урока работает медленнее"_s,
          u"Часто отвлекается, не слышит объяснений учителя"_s,
          u"Работает в медленном темпе, не успевает за классом"_s,
          u"Испытывает трудности при работе по образцу"_s,
          u"Не удерживает учебную задачу"_s,
          u"Охотно отвечает на уроках"_s,
          u"Стесняется отвечать у доски"_s,
          u"Болезненно переживает неудачи"_s,
          u"Проявляет интерес к новому"_s,
          u"Задает вопросы по содержанию урока"_s,
          u"Аккуратно ведет тетради"_s,
          u"Испытывает трудности в чтении"_s,
          u"Испытывает трудности в письме"_s,
          u"Испытывает трудности в счете"_s,
          u"Плохо запоминает учебный материал"_s,
          u"Самостоятельно выполняет домашние задания"_s,
          u"Часто не выполняет домашние задания"_s,
          u"Конфликтует с одноклассниками"_s,
          u"Имеет в классе близких друзей"_s,
          u"Предпочитает играть один"_s,
          u"Нарушает дисциплину на уроках"_s,
          u"Бывает упрямым, не подчиняется требованиям учителя"_s,
          u"Бывает тревожным, плаксивым"_s,
          u"Часто жалуется на головную боль или усталость"_s,
          u"Имеет нарушения звукопроизношения"_s,
          u"Нуждается в помощи логопеда"_s,
          u"Нуждается в помощи психолога"_s,
          u"Занимается в кружках или секциях"_s,
          u"Родители интересуются успехами ребенка"_s,
          u"Родители регулярно посещают родительские собрания"_s};
}

// Box names and captions start at 13, while paths start at 1. For example, i = 0 gives "chkQ13",
// "ind_talvo_7.18.1." and "13) Легко включается в работу на уроке", and i = 30 gives "chkQ43" and
// "ind_talvo_7.18.31.".
void AppendCardStatements(TCardTable& table, const QStringList& statements) {
  table.push_back(card::Heading(u"Отметьте утверждения, которые относятся к ребенку:"_s));
  for (int i = 0; i < statements.size(); ++i) {
    const QString number = QString::number(13 + i);
    table.push_back(card::Check(u"ind_talvo_7.18."_s + QString::number(i + 1) + u'.', u"chkQ"_s + number,
                                number + u") "_s + statements[i]));
  }
}

}  // namespace

TCardTable Student1CardQuestions() {
  TCardTable table = PupilCardHead();
  // the first grade uses the first 30 statements
  AppendCardStatements(table, PupilCardStatements().mid(0, 30));
  return table;
}

TCardTable Student2CardQuestions() {
  TCardTable table = PupilCardHead();
  AppendCardStatements(table, PupilCardStatements());
  return table;
}

// grade 3 asks what grade 2 asks
TCardTable Student3CardQuestions() { return Student2CardQuestions(); }
