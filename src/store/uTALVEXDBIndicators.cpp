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
  QString InList() const { return '(' + List.join(',') + ')'; }
};

// The value as the operator reads it: general form, decimal comma.
QString DisplayNumberText(double value) { return SqlNumberText(value).replace('.', ','); }
}  // namespace

void TTALVEXDB::SetIndicatorValue(int ind, int obj, int period, int dataKind, const QDateTime& moment, double value,
                                  bool isNull) {
  SetIndicatorValues({TIndicatorWrite{ind, obj, period, dataKind, value, isNull}}, moment);
}

void TTALVEXDB::SetIndicatorValues(const std::vector<TIndicatorWrite>& values, const QDateTime& moment) {
  // The last value of a key wins; the keys keep the order they came in.
  std::vector<TIndicatorWrite> writes;
  std::map<std::tuple<int, int, int, int>, size_t> position;
  for (const TIndicatorWrite& value : values) {
    const auto key = std::make_tuple(value.Ind, value.Obj, value.Period, value.DataKind);
    if (const auto found = position.find(key); found != position.end()) {
      writes[found->second] = value;
      continue;
    }
    position.emplace(key, writes.size());
    writes.push_back(value);
  }
  // Moments are kept to the second, as the operator sees them.
  const QDateTime m(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
  InTransaction([&] {
    // The current rows of the whole batch in one read of the unit's snapshot.
    std::map<std::tuple<int, int, int, int>, std::pair<QVariant, QVariant>> current;
    TKeyCollection inds, objs, periods, kinds;
    for (const TIndicatorWrite& w : writes) {
      inds.Add(w.Ind, {});
      objs.Add(w.Obj, {});
      periods.Add(w.Period, {});
      kinds.Add(w.DataKind, {});
    }
    if (!writes.empty()) {
      // Numbers of keys only (never values), so the text is not kept as a prepared statement.
      for (DoQuery("SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE, INSDATE FROM TB_INDICATORS WHERE IND in " +
                   inds.InList() + " and OBJ in " + objs.InList() + " and PERIOD in " + periods.InList() +
                   " and DATAKIND in " + kinds.InList() + " and UPDATED='01.01.1900'");
           !Eof(); Next())
        current[{FieldAsInteger("IND"), FieldAsInteger("OBJ"), FieldAsInteger("PERIOD"), FieldAsInteger("DATAKIND")}] =
            {FieldAsVariant("INDVALUE"), FieldAsVariant("INSDATE")};
      CloseQuery();
    }
    for (const TIndicatorWrite& write : writes) {
      const auto found = current.find({write.Ind, write.Obj, write.Period, write.DataKind});
      WriteIndicatorValue(write, m, found == current.end() ? nullptr : &found->second);
    }
  });
}

void TTALVEXDB::WriteIndicatorValue(const TIndicatorWrite& write, const QDateTime& moment,
                                    const std::pair<QVariant, QVariant>* current) {
  const QVariant newValue = write.IsNull ? QVariant() : QVariant(write.Value);
  if (current) {
    const auto& [oldValue, previousMoment] = *current;
    const auto text = [](const QVariant& v) {
      return v.isNull() ? QStringLiteral("NULL") : SqlNumberText(v.toDouble());
    };
    if (text(oldValue) == text(newValue)) return;  // the same value keeps its entry moment
    Exec(QStringLiteral("UPDATE TB_INDICATORS SET INDVALUE=?, INSDATE=? WHERE IND=? AND OBJ=? AND PERIOD=? "
                        "AND DATAKIND=? AND UPDATED='01.01.1900'"),
         {newValue, moment, write.Ind, write.Obj, write.Period, write.DataKind});
    Exec(QStringLiteral("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
                        "VALUES (?,?,?,?,?,?,?)"),
         {write.Ind, write.Obj, write.Period, write.DataKind, moment, oldValue, previousMoment});
    return;
  }
  if (write.IsNull) return;
  Exec(QStringLiteral("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
                      "VALUES (?,?,?,?,'01.01.1900',?,?)"),
       {write.Ind, write.Obj, write.Period, write.DataKind, newValue, moment});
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

  DoQuery("SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE, INSDATE FROM TB_INDICATORS WHERE IND in " +
          indicators.InList() + " and OBJ in " + items.InList() + " and PERIOD in " + periods.InList() +
          " and DATAKIND in " + kinds.InList() + " and UPDATED='" + NullDate + "';");
  QString result = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>");
  for (; !Eof(); Next()) {
    const QVariant value = FieldAsVariant("INDVALUE");
    if (value.isNull()) continue;
    result += "\n\t<item i=\"" + indicators.Names.value(FieldAsInteger("IND")) + "\" o=\"" +
              items.Names.value(FieldAsInteger("OBJ")) + "\" p=\"" + periods.Names.value(FieldAsInteger("PERIOD")) +
              "\" dk=\"" + kinds.Names.value(FieldAsInteger("DATAKIND")) + "\" v=\"" +
              DisplayNumberText(value.toDouble()) + "\" vd=\"" +
              FormatShortDate(FromDateTime(FieldAsDateTime("INSDATE")).date()) + "\"/>";
  }
  result += QStringLiteral("\n</root>");
  return result;
}

QString TTALVEXDB::GetEnv(const QString& name) {
  TIBStatement& variable = Select(QStringLiteral("SELECT VARVALUE FROM ST_ENVIRONMENT WHERE VARNAME=?"), {name});
  const QString value = variable.Fetch() ? variable.Value(0).toString() : QString();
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
    throw EDBError("Значение \"" + name + "\" не сохранено: " + e.Text, e.Codes);
  }
}
