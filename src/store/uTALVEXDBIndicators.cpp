// Indicator values with their history, the values query, and the environment.
#include <QHash>
#include <map>
#include <tuple>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uDateTime.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Numbers collected for one column of the values query, in first-seen order.
struct TKeyCollection {
  QHash<int, QString> Names;
  QStringList List;
  void Add(int number, const QString& name) {
    if (Names.contains(number)) return;
    Names.insert(number, name);
    List << QString::number(number);
  }
  QString InList() const { return u'(' + List.join(u',') + u')'; }
};

// The value as the operator reads it: general form, decimal comma.
QString DisplayNumberText(double value) { return SqlNumberText(value).replace(u'.', u','); }
}  // namespace

void TTALVEXDB::SetIndicatorValue(int ind, int obj, int period, int dataKind, const QDateTime& moment, double value,
                                  bool isNull) {
  SetIndicatorValues({TIndicatorWrite{ind, obj, period, dataKind, value, isNull}}, moment);
}

void TTALVEXDB::SetIndicatorValues(const std::vector<TIndicatorWrite>& values, const QDateTime& moment) {
  // The last value of a key wins.  Rows are written in the order of their
  // keys, whatever the order of the form: two seats saving the same cells
  // then wait for each other in turn and never deadlock.
  std::map<TIndicatorKey, TIndicatorWrite> byKey;
  for (const TIndicatorWrite& value : values)
    byKey.insert_or_assign(std::make_tuple(value.Ind, value.Obj, value.Period, value.DataKind), value);
  std::vector<TIndicatorWrite> writes;
  writes.reserve(byKey.size());
  for (const auto& [key, value] : byKey) writes.push_back(value);
  if (writes.empty()) return;
  // Moments are kept to the second, as the operator sees them.
  const QDateTime m(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
  InTransaction([&] {
    // The current values of the whole batch in one read of the unit's snapshot.
    std::map<TIndicatorKey, QVariant> current;
    TKeyCollection inds, objs, periods, kinds;
    for (const TIndicatorWrite& w : writes) {
      inds.Add(w.Ind, {});
      objs.Add(w.Obj, {});
      periods.Add(w.Period, {});
      kinds.Add(w.DataKind, {});
    }
    // Numbers of keys only (never values), so the text is not kept as a prepared statement.
    for (DoQuery(u"SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE FROM TB_INDICATORS WHERE IND in "_s + inds.InList() +
                 u" and OBJ in "_s + objs.InList() + u" and PERIOD in "_s + periods.InList() + u" and DATAKIND in "_s +
                 kinds.InList() + u" and UPDATED='01.01.1900'"_s);
         !Eof(); Next())
      current[{FieldAsInteger(u"IND"_s), FieldAsInteger(u"OBJ"_s), FieldAsInteger(u"PERIOD"_s),
               FieldAsInteger(u"DATAKIND"_s)}] = FieldAsVariant(u"INDVALUE"_s);
    CloseQuery();
    std::vector<const TIndicatorWrite*> changed, entered;
    for (const TIndicatorWrite& write : writes) {
      const auto found = current.find({write.Ind, write.Obj, write.Period, write.DataKind});
      if (found == current.end()) {
        if (!write.IsNull) entered.push_back(&write);
        continue;
      }
      const auto text = [](bool isNull, double v) { return isNull ? QStringLiteral("NULL") : SqlNumberText(v); };
      // The same value keeps its entry moment.
      if (text(found->second.isNull(), found->second.toDouble()) != text(write.IsNull, write.Value))
        changed.push_back(&write);
    }
    WriteIndicatorBlocks(changed, m, true);
    WriteIndicatorBlocks(entered, m, false);
  });
}

namespace {
// Values written by one statement: a few statements per save instead of two
// per value (round trips dominate on a server).
constexpr int kValuesPerBlock = 50;

// An EXECUTE BLOCK over kValuesPerBlock slots of (IND, OBJ, PERIOD, DATAKIND,
// INDVALUE) after the moment; a slot whose IND is NULL is skipped.  A changed
// value takes the place of the current row, whose old value and entry moment
// go into a history row dated with the moment; a first entry is a new current row.
QString IndicatorBlock(bool changes) {
  QStringList params{QStringLiteral("M DATE = ?")};
  QString body;
  for (int i = 0; i < kValuesPerBlock; ++i) {
    const QString n = QString::number(i);
    for (const QString& name : {u"I"_s, u"O"_s, u"P"_s, u"D"_s}) params << name + n + u" INTEGER = ?"_s;
    params << u"V"_s + n + u" DOUBLE PRECISION = ?"_s;
    const QString key = QStringLiteral(" IND = :I%1 AND OBJ = :O%1 AND PERIOD = :P%1 AND DATAKIND = :D%1").arg(n);
    if (changes)
      body +=
          QStringLiteral(
              "IF (I%1 IS NOT NULL) THEN BEGIN "
              "UPDATE TB_INDICATORS SET INDVALUE = :V%1, INSDATE = :M WHERE%2 AND UPDATED = '01.01.1900' "
              "RETURNING OLD.INDVALUE, OLD.INSDATE INTO :OV, :PM; "
              "IF (ROW_COUNT > 0) THEN INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
              "VALUES (:I%1, :O%1, :P%1, :D%1, :M, :OV, :PM); END\n")
              .arg(n, key);
    else
      body +=
          QStringLiteral(
              "IF (I%1 IS NOT NULL) THEN INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
              "VALUES (:I%1, :O%1, :P%1, :D%1, '01.01.1900', :V%1, :M);\n")
              .arg(n);
  }
  return u"EXECUTE BLOCK ("_s + params.join(QStringLiteral(", ")) +
         u") AS DECLARE OV DOUBLE PRECISION; DECLARE PM DATE; BEGIN\n"_s + body + u"END"_s;
}
}  // namespace

void TTALVEXDB::WriteIndicatorBlocks(const std::vector<const TIndicatorWrite*>& writes, const QDateTime& moment,
                                     bool changes) {
  if (writes.empty()) return;
  if (writes.size() == 1) {  // one value: two plain statements, no block to fill
    WriteIndicatorValue(*writes.front(), moment, changes);
    return;
  }
  static const QString changeBlock = IndicatorBlock(true), entryBlock = IndicatorBlock(false);
  const QString& sql = changes ? changeBlock : entryBlock;
  for (size_t start = 0; start < writes.size(); start += kValuesPerBlock) {
    std::vector<QVariant> params{moment};
    params.reserve(1 + 5 * kValuesPerBlock);
    for (size_t i = start; i < start + kValuesPerBlock; ++i) {
      if (i >= writes.size()) {
        params.insert(params.end(), 5, QVariant());
        continue;
      }
      const TIndicatorWrite& w = *writes[i];
      params.insert(params.end(), {w.Ind, w.Obj, w.Period, w.DataKind, w.IsNull ? QVariant() : QVariant(w.Value)});
    }
    Exec(sql, params);
  }
}

void TTALVEXDB::WriteIndicatorValue(const TIndicatorWrite& write, const QDateTime& moment, bool change) {
  const QVariant value = write.IsNull ? QVariant() : QVariant(write.Value);
  if (!change) {
    Exec(QStringLiteral("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
                        "VALUES (?,?,?,?,'01.01.1900',?,?)"),
         {write.Ind, write.Obj, write.Period, write.DataKind, value, moment});
    return;
  }
  TIBStatement& replaced = Exec(QStringLiteral("UPDATE TB_INDICATORS SET INDVALUE=?, INSDATE=? WHERE IND=? AND OBJ=? "
                                               "AND PERIOD=? AND DATAKIND=? AND UPDATED='01.01.1900' "
                                               "RETURNING OLD.INDVALUE, OLD.INSDATE"),
                                {value, moment, write.Ind, write.Obj, write.Period, write.DataKind});
  const QVariant oldValue = replaced.Value(0), entered = replaced.Value(1);
  Exec(QStringLiteral("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
                      "VALUES (?,?,?,?,?,?,?)"),
       {write.Ind, write.Obj, write.Period, write.DataKind, moment, oldValue, entered});
}

QString TTALVEXDB::QueryIndicators(const QString& queryXml) {
  const auto document = TXmlDocument::Parse(Win1251Encode(queryXml));
  const TXmlElement data = document->Root().FirstChild("query").FirstChild("indsdata");
  if (!data) return {};
  TObjsManager* objects = App().ObjsManager;
  const TRBook* dataKinds = App().RBManager ? App().RBManager->FindBook(QStringLiteral("datakind")) : nullptr;
  if (!objects || !Periods || !dataKinds) return {};

  TKeyCollection indicators, items, periods, kinds;
  for (const TXmlElement& item : data.Children("item")) {
    const TDObject* i = objects->FindObjectByName(item.Attribute("i"));
    const TDObject* o = objects->FindObjectByName(item.Attribute("o"));
    const TPeriodRecord* p = Periods->FindById(item.Attribute("p"));
    const TRBItem* k = dataKinds->ItemByCode(item.Attribute("dk").toInt());
    if (!i || !o || !p || !k) continue;
    indicators.Add(i->Id, i->Name);
    items.Add(o->Id, o->Name);
    periods.Add(p->Key, p->Id);
    kinds.Add(k->Code, QString::number(k->Code));
  }
  if (indicators.List.isEmpty() || items.List.isEmpty() || periods.List.isEmpty() || kinds.List.isEmpty()) return {};

  DoQuery(u"SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE, INSDATE FROM TB_INDICATORS WHERE IND in "_s +
          indicators.InList() + u" and OBJ in "_s + items.InList() + u" and PERIOD in "_s + periods.InList() +
          u" and DATAKIND in "_s + kinds.InList() + u" and UPDATED='"_s + NullDate + u"';"_s);
  QString result = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>");
  for (; !Eof(); Next()) {
    const QVariant value = FieldAsVariant(u"INDVALUE"_s);
    if (value.isNull()) continue;
    result += u"\n\t<item i=\""_s + indicators.Names.value(FieldAsInteger(u"IND"_s)) + u"\" o=\""_s +
              items.Names.value(FieldAsInteger(u"OBJ"_s)) + u"\" p=\""_s +
              periods.Names.value(FieldAsInteger(u"PERIOD"_s)) + u"\" dk=\""_s +
              kinds.Names.value(FieldAsInteger(u"DATAKIND"_s)) + u"\" v=\""_s + DisplayNumberText(value.toDouble()) +
              u"\" vd=\""_s + FormatShortDate(FromDateTime(FieldAsDateTime(u"INSDATE"_s)).date()) + u"\"/>"_s;
  }
  result += QStringLiteral("\n</root>");
  return result;
}

QString TTALVEXDB::GetEnv(const QString& name) {
  TIBStatement& variable = Select(QStringLiteral("SELECT VARVALUE FROM ST_ENVIRONMENT WHERE VARNAME=?"), {name});
  QString value = variable.Fetch() ? variable.Value(0).toString() : QString();
  variable.CloseCursor();
  return value;
}

void TTALVEXDB::SetEnv(const QString& name, const QString& value) {
  try {
    InTransaction([&] {
      Exec(QStringLiteral("DELETE FROM ST_ENVIRONMENT WHERE VARNAME=?"), {name});
      Exec(QStringLiteral("INSERT INTO ST_ENVIRONMENT (VARNAME, VARVALUE) VALUES (?, ?)"), {name, value});
    });
  } catch (const EDBError& e) {
    // The stored value stays as it was.
    throw e.After(u"Значение \""_s + name + u"\" не сохранено: "_s);
  }
}
