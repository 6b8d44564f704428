/*
 * Defines the first-grader start diagnostics form. Table builds the same rows as
 * Student1SDCardQuestions, but it writes questions 1) to 4) out in full rather than taking them
 * from PupilBodyQuestions. Those rows must keep the same paths and names as PupilBodyQuestions.
 * Initialize runs the base setup and then builds the questions from the table.
 */
#include "forms/cards/wStudent1SDCardForm.h"

#include <utility>
#include <vector>

TCardTable TStudent1SDCardForm::Table() {
  using namespace card;
  // The answers and the matrix headings differ only in the hyphenated third item; the order must
  // match.
  const QStringList answers{"нет", "да", "затрудняюсь ответить"};
  const QStringList headings{"нет", "да", "затруд- няюсь ответить"};
  // Question 5) is stored at path "ind_talvo_7.10.", not 7.5.
  TCardTable t{
      Number("ind_talvo_7.1.", "eQ1", "1) Масса тела в кг (целое число)", 10, 99),
      Number("ind_talvo_7.2.", "eQ2", "2) Рост в см (целое число)", 50, 200),
      Radio("ind_talvo_7.3.", "rgQ3", "3) Физкультурная группа", {"Освобожден", "Вспомогательная", "Основная"},
            TCoding::Shifted),
      Radio("ind_talvo_7.4.", "rgQ4", "4) Группа здоровья", {"1", "2", "3", "4"}, TCoding::Shifted),
      Radio("ind_talvo_7.10.", "rgQ5", "5) Уровень готовности ребенка к школе ", {"Низкий", "Средний", "Высокий"}),
  };
  // statement 24 was dropped from the start card; the others keep their numbers
  const std::vector<std::pair<int, QString>> statements{
      {1, "Ребенок охотно идет в школу"},
      {2, "Умеет слушать объяснения учителя"},
      {3, "Понимает и выполняет инструкции учителя"},
      {4, "Может сосредоточиться на задании 10-15 минут"},
      {5, "Быстро утомляется на уроках"},
      {6, "Легко вступает в контакт со сверстниками"},
      {7, "Легко вступает в контакт со взрослыми"},
      {8, "Умеет работать по образцу"},
      {9, "Знает буквы"},
      {10, "Читает по слогам"},
      {11, "Читает целыми словами"},
      {12, "Умеет считать в пределах 10"},
      {13, "Решает простые задачи на сложение и вычитание"},
      {14, "Правильно держит ручку и карандаш"},
      {15, "Ориентируется на листе бумаги"},
      {16, "Связно рассказывает о событиях"},
      {17, "Имеет нарушения звукопроизношения"},
      {18, "Часто отвлекается на уроках"},
      {19, "Бывает тревожным, плаксивым"},
      {20, "Конфликтует с одноклассниками"},
      {21, "Проявляет познавательный интерес"},
      {22, "Самостоятельно обслуживает себя (одевается, собирает портфель)"},
      {23, "Соблюдает правила поведения в школе"},
      {25, "Нуждается в помощи логопеда"},
      {26, "Нуждается в помощи психолога"},
  };
  t.push_back(MatrixHeading("6) Отметьте, насколько утверждение относится к ребенку", headings));
  // For example, n = 1 gives "ind_talvo_7.18.1.", "rgS1" and "6.1) Ребенок охотно идет в школу".
  // Because 24 is absent, no row rgS24 exists.
  for (const auto& [n, text] : statements)
    t.push_back(MatrixRow("ind_talvo_7.18." + QString::number(n) + '.', "rgS" + QString::number(n),
                          "6." + QString::number(n) + ") " + text, answers));
  // These numbers skip 4 and include 31; each one goes into both the path and the name.
  const std::vector<std::pair<int, QString>> beforeSchool{
      {1, "посещал детский сад"},    {2, "занимался в группе подготовки к школе"}, {3, "занимался с логопедом"},
      {5, "занимался с психологом"}, {6, "занимался в кружках, секциях"},          {31, "готовился к школе дома"},
  };
  t.push_back(MatrixHeading("7) До школы ребенок", headings));
  // Captions of 7) carry no number. For example, n = 5 gives "ind_sd_talvo_7.6.5." and "rgB5".
  for (const auto& [n, text] : beforeSchool)
    t.push_back(MatrixRow("ind_sd_talvo_7.6." + QString::number(n) + '.', "rgB" + QString::number(n), text, answers));
  return t;
}

TStudent1SDCardForm::TStudent1SDCardForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Карта первоклассника\"");
}

void TStudent1SDCardForm::Initialize() {
  TSetParamsForm::Initialize();
  // The questions are built from a new table after the base setup has run.
  BuildQuestions(Table());
}
