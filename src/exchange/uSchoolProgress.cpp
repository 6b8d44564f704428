/*
 * Builds the school's progress table for one period: one row per class, one cell per form of the
 * process, each cell holding the form's filled, partial and empty counts and its send state.
 * Counting reuses one form document per form across all classes. Each counted row is stored with a
 * stamp, a SHA-1 digest of the form's definition, the class's pupils and the engine's sums of
 * their values. A later build reuses the stored cells while every stamp of the class still
 * matches. The remaining functions turn a cell into text, a hint and a colour, and list the
 * legend.
 */
#include "exchange/uSchoolProgress.h"

#include <QCryptographicHash>
#include <memory>
#include <set>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uFormDocument.h"
#include "platform/uDateTime.h"
#include "store/uKeptProgress.h"
#include "store/uSendRecords.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A class's pupils are the objects in this relation to it.
const QString kPupilRelation = u"is_student_of"_s;

// Collects the distinct indicators behind the document's keys and keeps the latest change among
// them; indicators without an entry are skipped. For example, keys on indicators 3, 3 and 7 with
// changes {3: 10:00, 7: 11:00} give 11:00. With no match the result is an invalid QDateTime.
QDateTime NewestChange(const TFormDocument& document, const std::map<int, QDateTime>& changes) {
  std::set<int> indicators;
  for (const TFormKey& key : document.Keys()) indicators.insert(key.Indicator->Id);
  QDateTime newest;
  for (int indicator : indicators) {
    const auto found = changes.find(indicator);
    if (found != changes.end() && (!newest.isValid() || found->second > newest)) newest = found->second;
  }
  return newest;
}

// The SHA-1 of the UTF-8 bytes as 40 hex digits; the digits are ASCII, so reading them as Latin-1
// loses nothing.
QString Digest(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The braced list fills TKeptCell's fields in their declared order, so it must follow any
// reordering of that struct.
TKeptCell KeptOf(const TFormProgress& progress, const QDateTime& lastChange, const QString& stamp) {
  return {stamp,
          progress.Complete,
          progress.Partial,
          progress.Empty,
          progress.OutOfRange,
          progress.ClassForm,
          progress.FirstProblemObject,
          progress.FirstProblemIndicator,
          lastChange};
}

// The stamp and the last change stay in the kept cell; CellOf takes LastChange from it directly.
TFormProgress ProgressOfKept(const TKeptCell& kept) {
  TFormProgress progress;
  progress.Complete = kept.Complete;
  progress.Partial = kept.Partial;
  progress.Empty = kept.Empty;
  progress.OutOfRange = kept.OutOfRange;
  progress.ClassForm = kept.ClassForm;
  progress.FirstProblemObject = kept.FirstProblemObject;
  progress.FirstProblemIndicator = kept.FirstProblemIndicator;
  return progress;
}

// Send stays NotSent when there is no send moment. A change strictly later than the send gives
// ChangedAfterSend; a change at the same moment still counts as Sent. For example, sent 10:00 and
// changed 10:05 gives ChangedAfterSend.
TProgressCell CellOf(const TKeptCell& counted, const QDateTime& sentAt, int serviceState) {
  TProgressCell cell;
  cell.Progress = ProgressOfKept(counted);
  cell.SentAt = sentAt;
  cell.LastChange = counted.LastChange;
  if (sentAt.isValid())
    cell.Send = cell.LastChange.isValid() && cell.LastChange > sentAt ? TSendState::ChangedAfterSend : TSendState::Sent;
  // Only a heard state of 0 on a sent form marks it unknown to the service; -1 (nothing heard) and
  // 1 leave it false.
  cell.UnknownToService = sentAt.isValid() && serviceState == 0;
  return cell;
}

// What the cells of a class are counted from: the forms' definitions, the
// class's pupils and what their values add up to.
std::vector<QString> Stamps(const std::vector<QString>& formBases, TDObject* schoolClass,
                            const std::vector<TDObject*>& pupils, const TClassSums& sums) {
  // For class 12 with pupils 5 and 9 the basis is "12:5,9," followed by the sums' text. Pupils are
  // taken in the given order, so the same pupils listed in another order give another stamp.
  QString classBasis = QString::number(schoolClass->Id) + u':';
  for (const TDObject* pupil : pupils) classBasis += QString::number(pupil->Id) + u',';
  classBasis += sums.Text();
  std::vector<QString> stamps;
  stamps.reserve(formBases.size());
  // Each form's basis is prepended, so a changed form definition changes only that form's stamp.
  // Any changed stamp still makes KeptRow drop the whole class.
  for (const QString& formBasis : formBases) stamps.push_back(Digest(formBasis + classBasis));
  return stamps;
}

// Counts the forms of one class from its values, read in one statement.
std::vector<TKeptCell> CountClass(TTALVEXDB& store, const std::vector<std::unique_ptr<TFormDocument>>& documents,
                                  const std::vector<QString>& formBases, TDObject* schoolClass,
                                  const std::vector<TDObject*>& pupils, const QDate& membersOn, TPeriodRecord* period) {
  // One read gives the current values, their latest changes and the sums that feed the stamps.
  const TClassValues values = MemberValues(store, kPupilRelation, schoolClass->Id, membersOn, period->Key);
  const std::vector<QString> stamps = Stamps(formBases, schoolClass, pupils, values.Sums);
  std::vector<TKeptCell> cells;
  for (size_t i = 0; i < documents.size(); ++i) {
    TFormDocument& document = *documents[i];
    // The documents are shared by every class, so context, pupils, rows and keys are set again
    // before each class.
    document.SetContext(schoolClass, period);
    document.Pupils = pupils;
    document.Rows = pupils;
    document.BuildKeys();
    // The stored derived values are what was saved and sent; recomputing them costs more than the rest.
    document.ApplyStoredValues(values.Current, false);
    // stamps[i] belongs to documents[i] because both were built from the process's forms in the
    // same order.
    cells.push_back(KeptOf(ProgressOf(document), NewestChange(document, values.LatestChanges), stamps[i]));
  }
  return cells;
}

// The cells kept for the class when every one of them was counted from what
// it is now; none otherwise.  A class with nothing kept costs no sums.
std::vector<TKeptCell> KeptRow(TTALVEXDB& store, const TKeptCells& kept, const std::vector<TFormItem*>& forms,
                               const std::vector<QString>& formBases, TDObject* schoolClass,
                               const std::vector<TDObject*>& pupils, const QDate& membersOn, int period) {
  // Kept cells are ordered by (class id, form name), and an empty name sorts first. So the lower
  // bound is the class's first entry, if it has one. If that entry belongs to another class,
  // nothing is kept for this class and the sums are never asked for.
  const auto first = kept.lower_bound({schoolClass->Id, QString()});
  if (first == kept.end() || first->first.first != schoolClass->Id) return {};
  const std::vector<QString> stamps =
      Stamps(formBases, schoolClass, pupils, ClassValuesSum(store, kPupilRelation, schoolClass->Id, membersOn, period));
  std::vector<TKeptCell> cells;
  for (size_t i = 0; i < forms.size(); ++i) {
    const auto found = kept.find({schoolClass->Id, forms[i]->Name});
    // One missing or stale form discards the whole row, so the class is then counted again for
    // every form.
    if (found == kept.end() || found->second.Stamp != stamps[i]) return {};
    cells.push_back(found->second);
  }
  return cells;
}
}  // namespace

// Counting a class's forms costs fetching thousands of its values; the
// engine's sums of them cost a fraction of that.  So the counts are kept with
// the stamp of what they came from, and a class is counted again only when
// its stamp has changed.
TSchoolProgress BuildSchoolProgress(TTALVEXDB& store, const TProcessItem& process,
                                    const std::vector<TDObject*>& classes, TPeriodRecord* period,
                                    const TServiceStatesSeen& seen) {
  TSchoolProgress table;
  // Without a period the table has neither forms nor rows.
  if (!period) return table;
  // One document per form, reused for every class: the definitions are read once.
  std::vector<std::unique_ptr<TFormDocument>> documents;
  std::vector<QString> formBases;
  for (const auto& form : process.Forms) {
    table.Forms.push_back(form.get());
    documents.push_back(std::make_unique<TFormDocument>(form.get()));
    documents.back()->MarkHistoryOnLoad = false;
    // Only the digest of each form's basis enters the stamps.
    formBases.push_back(Digest(ProgressBasis(*documents.back())));
  }
  const TSendMoments sends = SendMoments(store, process.Id, period->Key);
  const TKeptCells kept = KeptCells(store, process.Id, period->Key);
  const QDate processStart = store.ProcessPeriodStart();
  // Members are taken on the day the store's process period starts, falling back to the period's
  // own start date.
  const QDate membersOn = processStart.isValid() ? processStart : period->StartDate;
  std::map<int, std::vector<TDObject*>> members = store.GetRelatedToEach(kPupilRelation, classes, membersOn);
  std::vector<TKeptCellWrite> counted;
  for (TDObject* schoolClass : classes) {
    // operator[] gives an empty list for a class with no pupils, which is then counted with none.
    const std::vector<TDObject*>& pupils = members[schoolClass->Id];
    std::vector<TKeptCell> cells =
        KeptRow(store, kept, table.Forms, formBases, schoolClass, pupils, membersOn, period->Key);
    // An empty row means nothing usable was kept: the class is counted anew and its cells are
    // queued for keeping.
    if (cells.empty()) {
      cells = CountClass(store, documents, formBases, schoolClass, pupils, membersOn, period);
      for (size_t i = 0; i < cells.size(); ++i) counted.push_back({schoolClass->Id, table.Forms[i]->Name, cells[i]});
    }
    const auto heard = seen.find({schoolClass->Id, period->Key});
    TProgressRow row{schoolClass, {}};
    for (size_t i = 0; i < cells.size(); ++i) {
      const QString& formName = table.Forms[i]->Name;
      const auto sent = sends.find({schoolClass->Id, formName});
      // -1 stands for a form the service was not asked about for this class and period.
      int serviceState = -1;
      if (heard != seen.end())
        if (const auto state = heard->second.find(formName); state != heard->second.end()) serviceState = state->second;
      // A form with no recorded send gets an invalid moment, which CellOf turns into NotSent.
      row.Cells.push_back(CellOf(cells[i], sent != sends.end() ? sent->second : QDateTime(), serviceState));
    }
    table.Rows.push_back(std::move(row));
  }
  // The recounted cells are written once, after all classes, so the next build can reuse them
  // while their stamps hold.
  KeepCells(store, process.Id, period->Key, counted);
  return table;
}

namespace {
QString SendText(const TProgressCell& cell) {
  switch (cell.Send) {
    case TSendState::NotSent: return u"не отправлено"_s;
    case TSendState::Sent: return u"отправлено "_s + FormatMoment(cell.SentAt);
    case TSendState::ChangedAfterSend: return u"изменено после отправки"_s;
  }
  // Reached only for a value outside the enum.
  return {};
}
}  // namespace

QString CellText(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  // For example, "12 / 3 / 1" means 12 complete, 3 partial and 1 empty; the out-of-range line is
  // added only when that count is positive.
  QString text =
      QString::number(p.Complete) + u" / "_s + QString::number(p.Partial) + u" / "_s + QString::number(p.Empty);
  if (p.OutOfRange > 0) text += u"\nвне диапазона: "_s + QString::number(p.OutOfRange);
  text += u'\n' + SendText(cell);
  // The marker goes at the end of the send-state line.
  if (cell.UnknownToService) text += u" (нет на сервере)"_s;
  return text;
}

QString CellHint(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  QStringList lines;
  const auto pupils = [](int n) { return CountText(n, u"ученик"_s, u"ученика"_s, u"учеников"_s); };
  // A class form is told by one phrase: filled if anything is complete, partly filled if anything
  // is partial, otherwise not filled.
  if (p.ClassForm) {
    lines << (p.Complete > 0  ? u"Анкета заполнена"_s
              : p.Partial > 0 ? u"Анкета заполнена не полностью"_s
                              : u"Анкета не заполнена"_s);
  } else {
    lines << u"Заполнено полностью: "_s + pupils(p.Complete) << u"Заполнено частично: "_s + pupils(p.Partial)
          << u"Без результатов: "_s + pupils(p.Empty);
  }
  lines << u"Значений вне диапазона: "_s + QString::number(p.OutOfRange);
  if (cell.SentAt.isValid()) lines << u"Отправлено: "_s + FormatMoment(cell.SentAt);
  if (cell.Send == TSendState::ChangedAfterSend)
    lines << u"Изменено после отправки: "_s + FormatMoment(cell.LastChange);
  if (cell.UnknownToService) lines << u"Сервис сообщил, что этих данных у него нет"_s;
  // Shown whenever there is no send moment, whatever the send state says.
  if (!cell.SentAt.isValid()) lines << u"Не отправлено"_s;
  return lines.join(u'\n');
}

// The tests run in LegendColours' order. Values out of range outrank everything, and a sent cell
// is coloured Sent even when incomplete.
TProgressColour ColourOf(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  if (p.OutOfRange > 0) return TProgressColour::OutOfRange;
  if (cell.Send == TSendState::ChangedAfterSend || cell.UnknownToService) return TProgressColour::ChangedAfterSend;
  if (cell.Send == TSendState::Sent) return TProgressColour::Sent;
  // Example: counts 2/0/1 fail the Complete test because one pupil is empty. Complete plus partial
  // is 2, so the cell is Partial. Counts 0/0/4 fall through to Empty.
  if (p.Pupils() == 0) return TProgressColour::None;
  if (p.Partial == 0 && p.Empty == 0) return TProgressColour::Complete;
  if (p.Complete + p.Partial > 0) return TProgressColour::Partial;
  return TProgressColour::Empty;
}

// A fixed RGB per colour, white for a cell without pupils; the return after the switch is reached
// only for a value outside the enum.
QColor ColourValue(TProgressColour colour) {
  switch (colour) {
    case TProgressColour::OutOfRange: return QColor(0xF4, 0x9A, 0x9A);
    case TProgressColour::ChangedAfterSend: return QColor(0xF9, 0xC0, 0x6A);
    case TProgressColour::Sent: return QColor(0x8F, 0xD1, 0x8F);
    case TProgressColour::Complete: return QColor(0xB8, 0xD8, 0xF5);
    case TProgressColour::Partial: return QColor(0xF7, 0xEC, 0x8C);
    case TProgressColour::Empty: return QColor(0xE6, 0xE6, 0xE6);
    case TProgressColour::None: return QColor(0xFF, 0xFF, 0xFF);
  }
  return {};
}

// The legend's wording for each colour; it must stay in step with the tests in ColourOf.
QString ColourMeaning(TProgressColour colour) {
  switch (colour) {
    case TProgressColour::OutOfRange: return u"есть значения вне диапазона"_s;
    case TProgressColour::ChangedAfterSend: return u"изменено после отправки или нет на сервере"_s;
    case TProgressColour::Sent: return u"отправлено, без изменений"_s;
    case TProgressColour::Complete: return u"заполнено полностью, не отправлено"_s;
    case TProgressColour::Partial: return u"заполнено частично"_s;
    case TProgressColour::Empty: return u"нет результатов"_s;
    case TProgressColour::None: return u"нет учеников"_s;
  }
  return {};
}

// This order must match the order of the tests in ColourOf, since a cell takes the first colour
// that applies.
std::vector<TProgressColour> LegendColours() {
  return {TProgressColour::OutOfRange, TProgressColour::ChangedAfterSend, TProgressColour::Sent,
          TProgressColour::Complete,   TProgressColour::Partial,          TProgressColour::Empty,
          TProgressColour::None};
}
