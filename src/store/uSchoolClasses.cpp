/*
 * Fixes class objects and answers class and period questions for the store. CorrectClass fills an
 * empty teacher code and extends a short caption, SchoolClasses lists a school's classes ordered
 * by code, and ProcessPeriodStart finds the start date of the current process's period.
 */
#include "store/uSchoolClasses.h"

#include <algorithm>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

bool CorrectClass(TDObject& classObject) {
  bool changed = false;
  TDFLD* teacher = classObject.FieldByName(u"teachercode"_s);
  if (teacher && classObject.Text(u"teachercode"_s).isEmpty()) {
    if (const TDFLD* code = classObject.FieldByName(u"code"_s)) {
      teacher->SetValue(code->Value);
      changed = true;
    }
  }
  TDFLD* caption = classObject.FieldByName(u"caption"_s);
  const QString captionText = classObject.Text(u"caption"_s);
  // A caption of at most three characters is extended; for example "1А" becomes "1А класс".
  if (caption && captionText.size() < 4) {
    caption->SetValue(captionText + u" класс"_s);
    changed = true;
  }
  return changed;
}

std::vector<TDObject*> TTALVEXDB::SchoolClasses(TDObject* school, const QDate& date) {
  std::vector<TDObject*> classes = GetRelated(u"is_class_of"_s, school, date);
  // stable_sort keeps GetRelated's order among classes whose codes are equal when case is ignored.
  std::stable_sort(classes.begin(), classes.end(), [](const TDObject* a, const TDObject* b) {
    return QString::compare(a->Text(u"code"_s), b->Text(u"code"_s), Qt::CaseInsensitive) < 0;
  });
  return classes;
}

QDate TTALVEXDB::ProcessPeriodStart() const {
  // Any missing link (no process manager, no current process, no Periods or no matching period)
  // gives a null QDate.
  const TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  const TPeriodRecord* period = process && Periods ? Periods->FindById(process->Period) : nullptr;
  return period ? period->StartDate : QDate();
}
