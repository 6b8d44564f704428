/*
 * Turns a form document's counts into a TFormProgress and puts them into words for the operator.
 * ProgressOf copies the document's row counts, then walks its keys in row order and records the
 * first key whose value is out of range, or which the operator enters and left empty. The view
 * overload adds whether the view holds unsaved edits. ProblemsText and ProblemLine phrase the
 * result in Russian, with CountText choosing the noun form. ProgressBasis turns the form's
 * definition into one text, so two definitions give equal texts only when their questions,
 * columns, ranges and entered columns all match.
 */
#include "forms/uFormProgress.h"

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uFormDocument.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uAppGlobals.h"

using namespace Qt::Literals::StringLiterals;

QString CountText(int count, const QString& one, const QString& few, const QString& many) {
  // For example, 21 gives lastTwo 21 and last 1, so "21 ученик"; 3 takes the few form and 25 the
  // many form.
  const int lastTwo = count % 100;
  const int last = count % 10;
  // The 11 to 14 test comes first because 111 ends in 1 yet takes the many form ("111 учеников").
  const QString& noun = (lastTwo >= 11 && lastTwo <= 14) ? many
                        : last == 1                      ? one
                        : (last >= 2 && last <= 4)       ? few
                                                         : many;
  return QString::number(count) + u' ' + noun;
}

QString ProblemsText(const TFormProgress& progress) {
  QStringList parts;
  const auto pupils = [](int count) { return CountText(count, u"ученик"_s, u"ученика"_s, u"учеников"_s); };
  // A class form's counts are of its one questionnaire, so the text says whether it is empty or
  // partial, not how many pupils.
  if (progress.ClassForm) {
    if (progress.Empty > 0) parts << u"анкета не заполнена"_s;
    if (progress.Partial > 0) parts << u"анкета заполнена не полностью"_s;
  } else {
    if (progress.Empty > 0) parts << pupils(progress.Empty) + u" без результатов"_s;
    if (progress.Partial > 0) parts << pupils(progress.Partial) + u" с неполными результатами"_s;
  }
  if (progress.OutOfRange > 0)
    parts << CountText(progress.OutOfRange, u"значение"_s, u"значения"_s, u"значений"_s) + u" вне диапазона"_s;
  if (progress.Unsaved) parts << u"есть несохранённые изменения"_s;
  return parts.join(u", "_s);
}

QString ProblemLine(const QString& caption, const TFormProgress& progress) {
  const QString problems = ProblemsText(progress);
  return caption + u": "_s + (problems.isEmpty() ? u"заполнена полностью"_s : problems);
}

QString ProgressBasis(const TFormDocument& document) {
  QString basis = document.QuestionForm ? u"questions"_s : u"columns"_s;
  const auto indicatorText = [](const TDObject* indicator) {
    // The separators '|', '#', '~', '@', '*' and the newline keep neighbouring names, ids, ranges
    // and codes from running together into an equal text.
    QString text = u'|' + indicator->Name + u'#' + QString::number(indicator->Id);
    if (const TCondition* range =
            App().ConditionManager ? App().ConditionManager->ConditionOf(indicator->Name) : nullptr)
      text += u'~' + range->Text();
    return text;
  };
  for (const TDObject* question : document.Questions) basis += indicatorText(question);
  for (const TFormColumn& column : document.Columns) {
    basis += u'\n' + column.Name;
    if (!column.Indicator) continue;
    basis += indicatorText(column.Indicator);
    if (column.DataKind) basis += u'@' + QString::number(column.DataKind->Code);
    // '*' marks the columns the operator enters, because only they count towards completeness.
    if (document.IsEntered(column)) basis += u'*';
  }
  return basis;
}

TFormProgress ProgressOf(const TFormDocument& document) {
  const TFormCounts counts = document.Counts();
  TFormProgress progress;
  progress.Complete = counts.Complete;
  progress.Partial = counts.Partial;
  progress.Empty = counts.Empty;
  progress.OutOfRange = counts.OutOfRange;
  progress.ClassForm = document.QuestionForm;
  // The first problem in the order of the rows (keys are made row by row).
  TRangeCheck ranges;
  // Stops at the first problem found; with none, FirstProblemObject stays 0 and
  // FirstProblemIndicator stays empty. An empty value in a column that is not entered is not a
  // problem here, only a value out of range.
  for (const TFormKey& key : document.Keys()) {
    const TFormValue value = document.Value(key.Object, key.Indicator);
    if (ranges.OutOfRange(key.Indicator, value) || (key.Entered && value.IsEmpty())) {
      progress.FirstProblemObject = key.Object->Id;
      progress.FirstProblemIndicator = key.Indicator->Name;
      break;
    }
  }
  return progress;
}

TFormProgress ProgressOf(TTALVEX_QBASE& view) {
  TFormProgress progress = ProgressOf(view.Document);
  // Only this overload sets Unsaved; the document overload leaves it false.
  progress.Unsaved = view.IsModified();
  return progress;
}
