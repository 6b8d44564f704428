#include "forms/cards/wParentAnketSDForm.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "forms/cards/uParentAnketItems.h"

TCardTable TParentAnketSDForm::Table() {
  using namespace card;
  using namespace parents;
  const QString p = "ind_talvo_8.";
  const QString s = "ind_sd_talvo_8.";
  TCardTable t{
      Heading("1) О семье"),
      Radio(p + "20.", "rgQ20", "1.1) Кто заполняет анкету", Respondent()),
      Radio(p + "1.", "rgQ1", "1.2) Ваше образование", Education(), TCoding::Plain, 1),
  };
  AppendChecks(t, "1.3) Кто проживает вместе с ребенком (отметьте всех)", p + "4.", "chkQ4", Family());
  AppendChecks(t, "1.4) Что, по Вашему мнению, может затруднить учебу ребенка", p + "13.", "chkQ13", Reasons());
  // the start questionnaire leaves out items 2 and 5 of the shared list
  t.push_back(Heading("1.5) Чем занимается ребенок вне дома"));
  const QStringList activities = Activities();
  for (int i = 1; i <= activities.size(); ++i) {
    if (i == 2 || i == 5) continue;
    const QString n = QString::number(i);
    t.push_back(Check(p + "14." + n + '.', "chkQ14_" + n, activities[i - 1]));
  }
  AppendChecks(t, "1.6) Кто будет помогать ребенку готовить уроки (не более двух)", p + "18.", "chkQ18", Helpers());
  AppendMatrix(t, "1.7) Как часто Вы собираетесь бывать в школе", p + "16.", "rgQ16",
               {"На родительских собраниях", "На встречах с учителем"}, Frequency());
  AppendMatrix(t, "1.8) Готовы ли Вы", p + "21.", "rgQ21",
               {"Участвовать в жизни класса", "Посещать консультации психолога"}, YesNoHard());

  const auto radio = [&](int n, const QString& title, const QStringList& items, TCoding coding = TCoding::Plain) {
    t.push_back(Radio(s + QString::number(n) + '.', "rgSD" + QString::number(n), QString::number(n) + ") " + title,
                      items, coding));
  };
  const auto checks = [&](int n, const QString& title, const QString& boxes, const QStringList& items) {
    AppendChecks(t, QString::number(n) + ") " + title, s + QString::number(n) + '.', boxes, items);
  };
  radio(2, "Сколько лет исполнилось ребенку к 1 сентября", {"Меньше 6,5 лет", "От 6,5 до 7 лет", "7 лет и старше"});
  radio(3, "Посещал ли ребенок детский сад", {"Не посещал", "Меньше года", "1-2 года", "Больше 2 лет"});
  radio(4, "Занимался ли ребенок в группе подготовки к школе", {"Нет", "Да"});
  radio(5, "Кто в основном готовил ребенка к школе",
        {"Детский сад", "Родители", "Курсы подготовки к школе", "Репетитор"});
  radio(6, "Умеет ли ребенок читать",
        {"Не умеет", "Знает отдельные буквы", "Читает по слогам", "Читает целыми словами"});
  radio(7, "С каким желанием ребенок пошел в школу", MoodReversed(), TCoding::Reversed);
  radio(8, "Умеет ли ребенок считать", {"Не умеет", "В пределах 10", "В пределах 20", "Больше 20"});
  checks(9, "Что ребенок умеет делать самостоятельно", "chkSD9",
         {"Одеваться", "Собирать портфель", "Готовить рабочее место", "Следить за своими вещами", "Соблюдать режим дня",
          "Выполнять поручения по дому", "Добираться до школы", "Занимать себя в свободное время"});
  radio(10, "Сколько времени в день ребенок проводит у компьютера или телевизора",
        {"Меньше часа", "От 1 до 2 часов", "Больше 2 часов"});
  checks(11, "Чем любит заниматься ребенок", "chkSD11",
         {"Рисовать", "Лепить, мастерить", "Слушать сказки", "Читать", "Играть в подвижные игры",
          "Играть в настольные игры", "Конструировать", "Петь, танцевать", "Играть в компьютерные игры", "Другое"});
  radio(12, "Как часто Вы читаете ребенку книги", Frequency());
  radio(13, "Есть ли у ребенка дома свое рабочее место", {"Нет", "Да"});
  radio(14, "Как ребенок общается со сверстниками", {"С трудом", "По-разному", "Легко"});
  t.push_back(Heading("15) В чем Вы видите возможные причины трудностей в обучении (не более трех)"));
  const QStringList reasons{"В усложненных программах обучения",
                            "В большом объеме домашних заданий",
                            "В недостаточном внимании учителя",
                            "В состоянии здоровья ребенка",
                            "В неусидчивости, невнимательности ребенка",
                            "В отсутствии интереса к учебе",
                            "В недостаточной подготовке к школе",
                            "В трудностях общения с одноклассниками",
                            "В недостатке времени у родителей",
                            "В большом числе учеников в классе",
                            "В смене привычного режима дня",
                            "Другое"};
  for (int i = 1; i <= reasons.size(); ++i) {
    const QString n = QString::number(i);
    t.push_back(Check(s + "15." + n + '.', "chkQ15_" + n, "15." + n + ") " + reasons[i - 1]));
  }
  radio(16, "Как часто ребенок болеет", Frequency());
  radio(17, "Есть ли у ребенка хронические заболевания", YesNoHard());
  radio(18, "Сколько раз ребенок болел в прошлом году", {"Не болел", "1-2 раза", "3-4 раза", "Чаще 4 раз"});
  radio(19, "Сколько времени ребенок гуляет на свежем воздухе", {"Меньше часа", "От 1 до 2 часов", "Больше 2 часов"});
  radio(20, "Как ребенок засыпает вечером", {"Легко", "По-разному", "С трудом"}, TCoding::Reversed);
  radio(21, "Во сколько ребенок обычно ложится спать", {"До 21 часа", "С 21 до 22 часов", "После 22 часов"});
  radio(22, "Как Вы оцениваете готовность ребенка к школе", {"Высокая", "Средняя", "Низкая"}, TCoding::Reversed);
  radio(23, "Будет ли ребенок посещать группу продленного дня", YesNoHard());
  checks(24, "Какая помощь школы Вам нужна", "chkSD24",
         {"Консультации учителя", "Консультации психолога", "Консультации логопеда", "Консультации врача",
          "Лекции для родителей", "Занятия в кружках для ребенка", "Помощь в организации досуга", "Помощь не нужна"});
  radio(25, "Ваш возраст", Age());
  checks(26, "Откуда Вы узнаете о школьной жизни ребенка", "chkSD26",
         {"От учителя", "На родительских собраниях", "На сайте школы", "Из электронного дневника",
          "От других родителей", "От ребенка"});
  radio(27, "Работаете ли Вы", {"Не работаю", "Работаю неполный день", "Работаю полный день"});
  radio(28, "Готовы ли Вы участвовать в жизни класса", YesNoHard());
  return t;
}

TParentAnketSDForm::TParentAnketSDForm(QWidget* parent) : TSetParamsForm(parent) {
  setWindowTitle("Форма \"Анкета родителей\"");
}

void TParentAnketSDForm::Initialize() {
  TSetParamsForm::Initialize();
  BuildQuestions(Table());
  AddCheckLimit({TCheckLimit::TKind::Refuse, card::BoxNames("chkQ15", 12), 3,
                 "Данный вопрос подразумевает не более 3-х вариантов ответа", "Внимание!"});
  AddCheckLimit(
      {TCheckLimit::TKind::Refuse, card::BoxNames("chkQ18", 7), 2, "Возможно не более 2-х ответов", "Внимание"});
}

void TParentAnketSDForm::ScrollToTop() { sbMain->verticalScrollBar()->setValue(0); }

void TParentAnketSDForm::showEvent(QShowEvent* event) {
  TSetParamsForm::showEvent(event);
  ScrollToTop();
  // once more after the show has been laid out
  QTimer::singleShot(0, this, [this] { ScrollToTop(); });
}
