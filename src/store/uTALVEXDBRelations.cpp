// Dated relations between objects ("is_class_of", "is_student_of").
#include <algorithm>

#include "catalogue/uObjsManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDateTime.h"
#include "platform/uLog.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

void TTALVEXDB::AddRelation(const QString& name, TDObject* a, TDObject* b, const QDate& date) {
  if (!a || !b) return;
  const bool joined = InWork();
  try {
    InTransaction([&] {
      const QDate d = date.isValid() ? date : Clock().Today();
      TIBStatement& current = Select(QStringLiteral("SELECT STRDATE FROM TB_RELATIONS WHERE RELATION=? and AOBJ=? and "
                                                    "BOBJ=? and STRDATE<=? and (ENDDATE='01.01.1900' or ENDDATE>?)"),
                                     {name, a->Id, b->Id, d, d});
      const bool exists = current.Fetch();
      current.CloseCursor();
      if (exists) return;  // already current at that date
      Exec(
          QStringLiteral("INSERT INTO TB_RELATIONS (RELATION,AOBJ,BOBJ,STRDATE,ENDDATE) VALUES (?,?,?,?,'01.01.1900')"),
          {name, a->Id, b->Id, d});
    });
  } catch (const std::exception&) {
    if (joined) throw;  // the enclosing unit must not be stored without it
    // On its own the relation is simply not added.
    LogSwallowed(lcStore(), "adding a relation");
  }
}

void TTALVEXDB::JoinRelation(const QString& name, TDObject* a, TDObject* b, const QDate& from, const QDate& date) {
  if (!a || !b || !from.isValid() || !date.isValid()) return;
  const bool joined = InWork();
  try {
    InTransaction([&] {
      TIBStatement& rows =
          Select(QStringLiteral("SELECT STRDATE, ENDDATE FROM TB_RELATIONS WHERE RELATION=? and AOBJ=? and BOBJ=?"),
                 {name, a->Id, b->Id});
      const QDate open = ParseShortDate(NullDate);
      QDate start = std::min(from, date);
      QDate later;  // the earliest start after `date`
      bool holds = false;
      while (rows.Fetch()) {
        const QDate s = rows.Value(0).toDateTime().date();
        const QDate e = rows.Value(1).toDateTime().date();
        if (s > date) {
          if (!later.isValid() || s < later) later = s;
        } else if (e == open || e > date) {
          holds = true;
        } else if (e > start) {
          start = e;  // no overlap with a row that ended meanwhile
        }
      }
      rows.CloseCursor();
      if (holds) return;
      if (later.isValid())
        Exec(QStringLiteral("UPDATE TB_RELATIONS SET STRDATE=? WHERE RELATION=? and AOBJ=? and BOBJ=? and STRDATE=?"),
             {start, name, a->Id, b->Id, later});
      else
        Exec(QStringLiteral(
                 "INSERT INTO TB_RELATIONS (RELATION,AOBJ,BOBJ,STRDATE,ENDDATE) VALUES (?,?,?,?,'01.01.1900')"),
             {name, a->Id, b->Id, start});
    });
  } catch (const std::exception&) {
    if (joined) throw;
    LogSwallowed(lcStore(), "changing a relation");
  }
}

void TTALVEXDB::EndRelation(const QString& name, TDObject* a, TDObject* b, const QDate& endDate,
                            const QDate& asOfDate) {
  if (!a || !b) return;
  const bool joined = InWork();
  try {
    const QDate e = endDate.isValid() ? endDate : Clock().Today();
    const QDate s = asOfDate.isValid() ? asOfDate : e;
    // Ending a relation on the day it is looked at removes the open row.
    const QString where =
        QStringLiteral(" WHERE RELATION=? and AOBJ=? and BOBJ=? and STRDATE<=? and ENDDATE='01.01.1900'");
    if (s != e)
      Exec(u"UPDATE TB_RELATIONS SET ENDDATE=?"_s + where, {e, name, a->Id, b->Id, s});
    else
      Exec(u"DELETE FROM TB_RELATIONS"_s + where, {name, a->Id, b->Id, s});
  } catch (const std::exception&) {
    if (joined) throw;
    LogSwallowed(lcStore(), "changing a relation");
  }
}

bool TTALVEXDB::HasOtherRelation(const QString& name, TDObject* a, TDObject* b, const QDate& startLimit,
                                 const QDate& date) {
  if (!a || !b) return false;
  try {
    const QString d = SqlDate(date);
    const QString t = startLimit.isValid() ? SqlDate(startLimit) : d;
    CloseQuery();
    CloseUpdate();
    CommitDirect();
    const auto data =
        GetData(u"SELECT BOBJ FROM TB_RELATIONS WHERE RELATION="_s + SqlDStr(name) + u" and AOBJ="_s +
                QString::number(a->Id) + u" and BOBJ<>"_s + QString::number(b->Id) + u" and STRDATE<=\""_s + t +
                u"\" and ((ENDDATE=\""_s + NullDate + u"\") or (ENDDATE<=\""_s + d + u"\"));"_s);
    if (!data) return false;
    data->First();
    const bool found = !data->Eof();
    CloseQuery();
    return found;
  } catch (const std::exception&) {
    LogSwallowed(lcStore(), "looking for another relation");
    return false;
  }
}

std::vector<TDObject*> TTALVEXDB::GetRelated(const QString& name, TDObject* b, const QDate& date) {
  std::vector<TDObject*> related;
  if (!b) return related;
  const QString d = SqlDate(date);
  CloseQuery();
  CloseUpdate();
  CommitDirect();
  const auto data = GetData(u"SELECT AOBJ FROM TB_RELATIONS WHERE RELATION="_s + SqlDStr(name) + u" and BOBJ="_s +
                            QString::number(b->Id) + u" and (STRDATE<=\""_s + d + u"\" and (ENDDATE>\""_s + d +
                            u"\" or ENDDATE=\""_s + NullDate + u"\"));"_s);
  if (!data) return related;
  std::vector<int> ids;
  for (data->First(); !data->Eof(); data->Next()) ids.push_back(FieldAsInteger(u"AOBJ"_s, data.get()));
  CloseQuery();
  for (const int id : ids)
    if (TDObject* object = App().ObjsManager ? App().ObjsManager->FindObjectById(id) : nullptr)
      related.push_back(object);
  return related;
}

std::map<int, std::vector<TDObject*>> TTALVEXDB::GetRelatedToEach(const QString& name, const std::vector<TDObject*>& bs,
                                                                  const QDate& date) {
  std::map<int, std::vector<TDObject*>> related;
  std::vector<int> ids;
  for (const TDObject* b : bs)
    if (b && related.try_emplace(b->Id).second) ids.push_back(b->Id);
  const QDate d = date.isValid() ? date : Clock().Today();
  for (size_t start = 0; start < ids.size(); start += SqlIdChunk) {
    std::vector<std::pair<int, int>> pairs;
    TIBStatement& rows = Select(QStringLiteral("SELECT AOBJ, BOBJ FROM TB_RELATIONS WHERE RELATION=? and BOBJ IN (") +
                                    SqlIdList(ids, start, SqlIdChunk) +
                                    QStringLiteral(") and STRDATE<=? and (ENDDATE>? or ENDDATE='01.01.1900')"),
                                {name, d, d});
    while (rows.Fetch()) pairs.emplace_back(rows.Value(0).toInt(), rows.Value(1).toInt());
    rows.CloseCursor();
    for (const auto& [a, b] : pairs)
      if (TDObject* object = App().ObjsManager ? App().ObjsManager->FindObjectById(a) : nullptr)
        related[b].push_back(object);
  }
  return related;
}

QString TTALVEXDB::RelationsXml(const QString& name, TDObject* b, const QDate& date, bool byName) {
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n\r<root>\n\r\t<relations>");
  for (TDObject* a : GetRelated(name, b, date)) {
    xml += u"\n\r\t\t<i r=\""_s + name + u"\" "_s;
    xml += byName ? u"a=\""_s + a->Name + u"\" b=\""_s + b->Name + u"\"/>"_s
                  : u"a=\""_s + QString::number(a->Id) + u"\" b=\""_s + QString::number(b->Id) + u"\"/>"_s;
  }
  xml += QStringLiteral("\n\r\t</relations>\n\r</root>");
  CloseQuery();
  return xml;
}

void TTALVEXDB::ApplyRelationItems(const TXmlElement& root, const QString* schoolCode) {
  TObjsManager* objects = App().ObjsManager;
  if (!objects) return;
  for (const TXmlElement& section : root.Children("initrelations")) {
    for (const TXmlElement& item : section.Children("i")) {
      const QString aName = item.Attribute("a");
      const QString bName = item.Attribute("b");
      if (schoolCode && !aName.contains(*schoolCode) && !bName.contains(*schoolCode)) continue;
      TDObject* a = objects->FindObjectByName(aName);
      TDObject* b = objects->FindObjectByName(bName);
      if (!a || !b) continue;
      const QString relation = item.Attribute("r");
      AddRelation(relation, a, b, ParseShortDate(item.Attribute("ds")));
      const QString de = item.Attribute("de");
      if (de != NullDate) EndRelation(relation, a, b, ParseShortDate(de), QDate());
    }
  }
}

void TTALVEXDB::ApplyInitRelations(const TXmlElement& root) { ApplyRelationItems(root, nullptr); }

void TTALVEXDB::ApplySchoolInitRelations(const TXmlElement& root, const QString& schoolCode) {
  ApplyRelationItems(root, &schoolCode);
}
