#pragma once
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <optional>

#include "StoreFixture.h"
#include "exchange/uExchangeImport.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uCodec.h"

// Packages of the class "cls_5081_1a" of the demo school and the store
// they are loaded into, for the import tests.
inline const QString kPeriod = "month_2018_4";

inline TPackageAttribute Attribute(const QString& name, const QString& value) {
  return {name, name, "string", value, value};
}

inline TPackageObject Pupil(const QString& name, const QString& caption) {
  return {name, "objects.EduStudent", {Attribute("caption", caption), Attribute("idx", "1"), Attribute("sex", "2")}};
}

// A data item as packages write it.
inline QString Item(const QString& indicator, const QString& object, const QString& value) {
  return "<item i=\"" + indicator + "\" o=\"" + object + "\" p=\"" + kPeriod + "\" dk=\"1\" v=\"" + value + "\"/>";
}

// A form package of the class "cls_5081_1a" with the given pupils and data
// items (written as raw text: the writer leaves out empty values).
inline QByteArray Package(const std::vector<TPackageObject>& pupils, const QStringList& items = {},
                          const QString& period = kPeriod) {
  TFormDataPackage p{"p_id2", "talv_02", "cls_5081_1a", period, {}, {}, {}};
  p.Objects.push_back({"cls_5081_1a",
                       "objects.EduClass",
                       {Attribute("code", "2А"), Attribute("caption", "2 «А»"), Attribute("school", "scid_5081")}});
  for (const TPackageObject& pupil : pupils) p.Objects.push_back(pupil);
  p.Relations = FormRelations(p.Objects, "is_student_of");
  QString text = FormDataPackageText(p);
  text.replace("\n\t</data>", (items.isEmpty() ? QString() : "\n\t\t" + items.join("\n\t\t")) + "\n\t</data>");
  return Win1251Encode(text);
}

class ImportTest : public ExchangeStoreFixture {
 protected:
  int IndicatorId(const QString& name) { return Object(name) ? Object(name)->Id : -1; }
  // The current value of an indicator for an object: "absent", "null" or the number.
  QString Current(const QString& indicator, const QString& object) {
    Store->CloseQuery();
    auto data =
        Store->GetData("select INDVALUE from TB_INDICATORS where IND=" + QString::number(IndicatorId(indicator)) +
                       " and OBJ=" + QString::number(Object(object)->Id) + " and PERIOD=" +
                       QString::number(Period("month_2018_4")->Key) + " and DATAKIND=1 and UPDATED='01.01.1900'");
    if (!data) return "error";
    data->First();
    QString result = "absent";
    if (!data->Eof()) {
      const QVariant value = Store->FieldAsVariant("INDVALUE", data.get());
      result = value.isNull() ? "null" : QString::number(value.toDouble());
    }
    Store->CloseQuery();
    return result;
  }
  void Set(const QString& indicator, const QString& object, double value) {
    Store->SetIndicatorValue(IndicatorId(indicator), Object(object)->Id, Period("month_2018_4")->Key, 1,
                             QDateTime::currentDateTime(), value, false);
  }
  QString WriteArchive(const std::vector<QByteArray>& packages, const QString& name = "data.7z") {
    const QString file = Folder.File(name);
    WriteFileBytes(file, BuildExchangeArchive(packages));
    return file;
  }
  // Everything the store holds, as counts of rows.
  QList<int> Rows() {
    return {Count("select count(*) as N from TB_OBJECTS"), Count("select count(*) as N from TB_RELATIONS"),
            Count("select count(*) as N from TB_INDICATORS"), Count("select count(*) as N from tb_oattrs_STR"),
            Count("select count(*) as N from tb_oattrs_INT")};
  }
};
