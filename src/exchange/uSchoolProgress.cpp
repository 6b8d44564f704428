#include "exchange/uSchoolProgress.h"

#include <memory>
#include <set>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uFormDocument.h"
#include "platform/uDateTime.h"
#include "store/uSendRecords.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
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

TProgressCell CellOf(const TFormDocument& document, const QDateTime& sentAt, const QDateTime& lastChange,
                     int serviceState) {
  TProgressCell cell;
  cell.Progress = ProgressOf(document);
  cell.SentAt = sentAt;
  cell.LastChange = lastChange;
  if (sentAt.isValid())
    cell.Send = lastChange.isValid() && lastChange > sentAt ? TSendState::ChangedAfterSend : TSendState::Sent;
  cell.UnknownToService = sentAt.isValid() && serviceState == 0;
  return cell;
}
}  // namespace

TSchoolProgress BuildSchoolProgress(TTALVEXDB& store, const TProcessItem& process,
                                    const std::vector<TDObject*>& classes, TPeriodRecord* period,
                                    const TServiceStatesSeen& seen) {
  TSchoolProgress table;
  if (!period) return table;
  // One document per form, reused for every class: the definitions are read once.
  std::vector<std::unique_ptr<TFormDocument>> documents;
  for (const auto& form : process.Forms) {
    table.Forms.push_back(form.get());
    documents.push_back(std::make_unique<TFormDocument>(form.get()));
    documents.back()->MarkHistoryOnLoad = false;
  }
  const TSendMoments sends = SendMoments(store, process.Id, period->Key);
  const QDate processStart = store.ProcessPeriodStart();
  const QDate membersOn = processStart.isValid() ? processStart : period->StartDate;
  const QString relation = u"is_student_of"_s;
  std::map<int, std::vector<TDObject*>> members = store.GetRelatedToEach(relation, classes, membersOn);
  for (TDObject* schoolClass : classes) {
    const std::vector<TDObject*>& pupils = members[schoolClass->Id];
    const TClassValues values = MemberValues(store, relation, schoolClass->Id, membersOn, period->Key);
    const auto heard = seen.find({schoolClass->Id, period->Key});
    TProgressRow row{schoolClass, {}};
    for (size_t i = 0; i < documents.size(); ++i) {
      TFormDocument& document = *documents[i];
      document.SetContext(schoolClass, period);
      document.Pupils = pupils;
      document.Rows = pupils;
      document.BuildKeys();
      // The stored derived values are what was saved and sent; recomputing them costs more than the rest.
      document.ApplyStoredValues(values.Current, false);
      const QString& formName = table.Forms[i]->Name;
      const auto sent = sends.find({schoolClass->Id, formName});
      int serviceState = -1;
      if (heard != seen.end())
        if (const auto state = heard->second.find(formName); state != heard->second.end()) serviceState = state->second;
      row.Cells.push_back(CellOf(document, sent != sends.end() ? sent->second : QDateTime(),
                                 NewestChange(document, values.LatestChanges), serviceState));
    }
    table.Rows.push_back(std::move(row));
  }
  return table;
}

namespace {
QString SendText(const TProgressCell& cell) {
  switch (cell.Send) {
    case TSendState::NotSent: return u"не отправлено"_s;
    case TSendState::Sent: return u"отправлено "_s + FormatMoment(cell.SentAt);
    case TSendState::ChangedAfterSend: return u"изменено после отправки"_s;
  }
  return {};
}
}  // namespace

QString CellText(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  QString text =
      QString::number(p.Complete) + u" / "_s + QString::number(p.Partial) + u" / "_s + QString::number(p.Empty);
  if (p.OutOfRange > 0) text += u"\nвне диапазона: "_s + QString::number(p.OutOfRange);
  text += u'\n' + SendText(cell);
  if (cell.UnknownToService) text += u" (нет на сервере)"_s;
  return text;
}

QString CellHint(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  QStringList lines;
  const auto pupils = [](int n) { return CountText(n, u"ученик"_s, u"ученика"_s, u"учеников"_s); };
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
  if (!cell.SentAt.isValid()) lines << u"Не отправлено"_s;
  return lines.join(u'\n');
}

TProgressColour ColourOf(const TProgressCell& cell) {
  const TFormProgress& p = cell.Progress;
  if (p.OutOfRange > 0) return TProgressColour::OutOfRange;
  if (cell.Send == TSendState::ChangedAfterSend || cell.UnknownToService) return TProgressColour::ChangedAfterSend;
  if (cell.Send == TSendState::Sent) return TProgressColour::Sent;
  if (p.Pupils() == 0) return TProgressColour::None;
  if (p.Partial == 0 && p.Empty == 0) return TProgressColour::Complete;
  if (p.Complete + p.Partial > 0) return TProgressColour::Partial;
  return TProgressColour::Empty;
}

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

std::vector<TProgressColour> LegendColours() {
  return {TProgressColour::OutOfRange, TProgressColour::ChangedAfterSend, TProgressColour::Sent,
          TProgressColour::Complete,   TProgressColour::Partial,          TProgressColour::Empty,
          TProgressColour::None};
}
