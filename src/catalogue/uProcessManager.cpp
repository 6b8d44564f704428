/*
 * Loads process definitions from XML into TProcessItem records, each with its list of forms and a
 * month period Id in the format used by the calendar's records. LoadFromXml appends one item for
 * each process element that has a non-empty id. SetSchoolYear can later move an item's period into
 * a chosen school year.
 */
#include "catalogue/uProcessManager.h"

#include "platform/uClock.h"
#include "platform/uXml.h"

namespace {
// The month of the process, or the default for the half of the year today is in.
int ProcessMonth(const QString& text) {
  bool ok = false;
  const int month = text.toInt(&ok, 10);
  if (ok && month >= 1 && month <= 12) return month;
  // Without a valid month, the result is 4 when today falls in January..June and 9 otherwise; an
  // empty attribute read in March gives 4.
  return Clock().Today().month() <= 6 ? 4 : 9;
}

QString MonthPeriodId(int year, int month) { return QStringLiteral("month_%1_%2").arg(year).arg(month); }
}  // namespace

void TProcessItem::LoadFromNode(const TXmlElement& process) {
  Id = process.Attribute("id");
  Caption = process.Attribute("caption");
  Classes = process.Attribute("classes");
  ClassCode = process.Attribute("classcode");
  // The year is taken from today: month 4 read in 2018 gives month_2018_4 until SetSchoolYear
  // replaces it.
  Period = MonthPeriodId(Clock().Today().year(), ProcessMonth(process.Attribute("month")));
  const TXmlElement forms = process.FirstChild("forms");
  if (!forms) return;
  for (const TXmlElement& item : forms.Children("item")) {
    auto form = std::make_unique<TFormItem>();
    form->Name = item.Attribute("name");
    form->Caption = item.Attribute("caption");
    form->Kind = item.Attribute("kind");
    form->FileName = item.Attribute("file");
    form->InputForm = item.Attribute("inputform");
    Forms.push_back(std::move(form));
  }
}

TFormItem* TProcessItem::FindForm(const QString& name) const {
  for (const auto& form : Forms)
    if (form->Name == name) return form.get();
  return nullptr;
}

void TProcessItem::SetSchoolYear(int schoolYear) {
  // A school year starts in September: September..December lie in its first
  // calendar year, January..August (the April diagnostics) in the second.
  bool ok = false;
  // Takes the number after the last underscore, such as 4 from month_2018_4; a Period that does
  // not end in a number is left unchanged.
  const int m = Period.section(u'_', -1).toInt(&ok);
  if (!ok) return;
  // With school year 2017, month 9 gives month_2017_9 and month 4 gives month_2018_4.
  const int year = m >= 9 ? schoolYear : schoolYear + 1;
  Period = MonthPeriodId(year, m);
}

// Appends to Items without clearing it, so loading twice keeps both sets.
void TProcessManager::LoadFromXml(const QByteArray& text) {
  const auto document = TXmlDocument::Parse(text);
  TXmlElement processes = document->Root();
  while (processes && processes.Name() != QLatin1String("processes")) processes = processes.NextSibling();
  // If neither the root nor any of its siblings is a processes element, nothing is loaded.
  if (!processes) return;
  for (const TXmlElement& element : processes.Children("process")) {
    auto process = std::make_unique<TProcessItem>();
    process->LoadFromNode(element);
    // A process without an id is dropped.
    if (!process->Id.isEmpty()) Items.push_back(std::move(process));
  }
}

// When ids repeat, the first item with the id is returned.
TProcessItem* TProcessManager::FindById(const QString& id) const {
  for (const auto& item : Items)
    if (item->Id == id) return item.get();
  return nullptr;
}
