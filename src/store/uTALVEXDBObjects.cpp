// Objects and their typed attributes.
#include <QDateTime>

#include "catalogue/uObjsManager.h"
#include "platform/uDateTime.h"
#include "platform/uErrors.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The attribute tables, in the order their groups are read.
enum TValueGroup { gString, gInteger, gFloat, gDate, gLarge, gCount };
// Indexed by TValueGroup, so this order must stay the same as the enum's.
const char* const kGroupTables[gCount] = {"tb_oattrs_STR", "tb_oattrs_INT", "tb_oattrs_FLOAT", "tb_oattrs_DATE",
                                          "tb_oattrs_BLOB"};
// The number of object identifiers in one attribute read.
constexpr size_t kBatchSize = 100;

// Picks the table that holds a type's values. Integer and code share the INT table, text and blob
// share the BLOB table, and any other type code falls to the string table. SaveObject picks its
// SET_ATTR procedure by the same codes, so the two switches must agree.
TValueGroup GroupOf(int typeCode) {
  switch (typeCode) {
    case atInteger:
    case atCode: return gInteger;
    case atFloat: return gFloat;
    case atDate: return gDate;
    case atText:
    case atBlob: return gLarge;
    default: return gString;
  }
}

QString InList(const QStringList& items) { return u'(' + items.join(u',') + u')'; }

// An Int value is taken as it is; any other value is parsed from its text. For example, "12" gives
// 12, while "12a" throws EAppError, which ends the save's unit.
int IntegerOf(const TDFLD& field) {
  if (field.Value.typeId() == QMetaType::Int) return field.Value.toInt();
  bool ok = false;
  const int value = field.Value.toString().toInt(&ok);
  if (!ok) throw EAppError(QStringLiteral("\"%1\" не является целым числом").arg(field.Value.toString()));
  return value;
}

double FloatOf(const TDFLD& field) {
  bool ok = false;
  const double value = field.Value.toDouble(&ok);
  if (!ok) throw EAppError(QStringLiteral("\"%1\" не является числом").arg(field.Value.toString()));
  return value;
}
}  // namespace

// Within one unit, a disabled object of the same name is revived first. Only otherwise does
// NEW_OBJECT make a row and return its identifier. Stays -1 when the unit gives no identifier.
int TTALVEXDB::CreateObject(TMClass* metaClass, const QString& name) {
  int id = -1;
  InTransaction([&] {
    id = -1;
    TIBStatement& disabled =
        Select(QStringLiteral("select ID from tb_objects where idname=? and disabled>'01.01.1900'"), {name});
    // A DISABLED date later than the null date marks a disabled object; the null date marks an
    // active one.
    if (disabled.Fetch()) {
      // A disabled object of that name comes back to life with its old values.
      id = disabled.Value(0).toInt();
      disabled.CloseCursor();
      Exec(QStringLiteral("update tb_objects set disabled='01.01.1900' where id=?"), {id});
      return;
    }
    disabled.CloseCursor();
    TIBStatement& created = Statement(QStringLiteral("EXECUTE PROCEDURE NEW_OBJECT(?, ?)"));
    created.SetParams({metaClass->ClassName, name});
    created.Execute(*UpdateTransaction);
    id = created.Value(0).toInt();
  });
  // The caller registers the object it asked for; should the unit that made
  // (or revived) its row be rolled back, the registration goes with the row.
  if (id > 0 && !metaClass->FindById(id)) AfterRollback([metaClass, id] { metaClass->Unregister(id); });
  return id;
}

// Stamping DISABLED with the present moment hides the object from LoadClassObjects, which reads
// only rows with the null date. A later CreateObject with the same name revives it. The CLASS
// condition leaves an identifier of another class untouched.
void TTALVEXDB::DisableObject(TDObject* object) {
  Exec(QStringLiteral("UPDATE TB_OBJECTS SET DISABLED=current_timestamp WHERE ID=? and CLASS=?"),
       {object->Id, object->MetaClass->ClassName});
}

void TTALVEXDB::LoadClassObjects(TMClass* metaClass) {
  DoQuery(u"SELECT ID,IDNAME FROM TB_OBJECTS WHERE CLASS="_s + SqlStr(metaClass->ClassName) + u" and (DISABLED=\""_s +
          NullDate + u"\");"_s);
  while (!Eof()) {
    // An object the class already holds is kept; only missing ones are made.
    metaClass->GetOrCreate(FieldAsInteger(u"ID"_s), FieldAsString(u"IDNAME"_s));
    Next();
  }
  CloseQuery();
}

// Requested names are sorted by the table of their type, and names the class does not define are
// dropped. One statement then runs per table and per batch of 100 objects, reading current values
// only (UPDATEDATE is the null date). For example, 250 objects with names in two tables take six
// statements.
void TTALVEXDB::LoadAttributes(TMClass* metaClass, const std::vector<int>& ids, const QStringList& names) {
  if (ids.empty()) return;
  QStringList groupNames[gCount];
  for (const QString& name : names)
    if (const TDFLDheader* def = metaClass->FieldDefinition(name))
      groupNames[GroupOf(def->TypeCode)] << SqlStr(def->Name);

  for (int group = 0; group < gCount; ++group) {
    if (groupNames[group].isEmpty()) continue;
    const QString nameList = InList(groupNames[group]);
    for (size_t start = 0; start < ids.size(); start += kBatchSize) {
      QStringList batch;
      for (size_t i = start; i < std::min(ids.size(), start + kBatchSize); ++i) batch << QString::number(ids[i]);
      DoQuery(QStringLiteral("SELECT OBJECT_ID,ATRNAME,AVALUE FROM ") + QLatin1StringView(kGroupTables[group]) +
              u" WHERE (OBJECT_ID in "_s + InList(batch) + u") AND (ATRNAME in "_s + nameList +
              u") and (UPDATEDATE='"_s + NullDate + u"') ORDER by object_id;"_s);
      for (; !Eof(); Next()) {
        // Rows for objects the class does not hold, or for attributes the object lacks, are
        // skipped.
        TDObject* object = metaClass->FindById(FieldAsInteger(u"OBJECT_ID"_s));
        TDFLD* field = object ? object->FieldByName(FieldAsString(u"ATRNAME"_s)) : nullptr;
        if (!field) continue;
        switch (group) {
          case gString: field->Value = FieldAsString(u"AVALUE"_s); break;
          case gInteger: field->Value = FieldAsInteger(u"AVALUE"_s); break;
          case gFloat: field->Value = FieldAsFloat(u"AVALUE"_s); break;
          case gDate: field->Value = FromDateTime(FieldAsDateTime(u"AVALUE"_s)); break;
          default: field->Value = FieldAsText(u"AVALUE"_s); break;
        }
        // A stored NULL makes the field null, whatever the typed read returned.
        if (FieldAsVariant(u"AVALUE"_s).isNull()) field->Value = QVariant();
        field->Modified = false;  // loaded values are not written back
      }
    }
  }
}

// All in one unit: an object without an identifier is created first, then each modified field that
// holds a value is written through the procedure for its type.
void TTALVEXDB::SaveObject(TDObject* object) {
  InTransaction([&] {
    if (object->Id < 1) {
      const int previousId = object->Id;
      object->Id = CreateObject(object->MetaClass, object->Name);
      AfterRollback([object, previousId] { object->Id = previousId; });  // the new row is gone
    }
    // No identifier came back, so no attribute can be written.
    if (object->Id <= 0) return;
    for (const auto& field : object->Values) {
      if (!field->Modified || field->IsNull()) continue;
      const QString name = field->Definition->Name;
      switch (field->Definition->TypeCode) {
        case atInteger:
        case atCode:
          Exec(QStringLiteral("EXECUTE PROCEDURE SET_ATTR_INT(?, ?, ?)"), {object->Id, name, IntegerOf(*field)});
          break;
        case atFloat:
          Exec(QStringLiteral("EXECUTE PROCEDURE SET_ATTR_FLOAT(?, ?, ?)"), {object->Id, name, FloatOf(*field)});
          break;
        case atDate:
          Exec(QStringLiteral("EXECUTE PROCEDURE SET_ATTR_DATE(?, ?, ?)"),
               {object->Id, name, field->Value.toDateTime().date()});
          break;
        case atText:
        case atBlob:
          Exec(QStringLiteral("EXECUTE PROCEDURE SET_ATTR_BLOB(?, ?, ?)"), {object->Id, name, field->Value});
          break;
        default:
          Exec(QStringLiteral("EXECUTE PROCEDURE SET_ATTR_STR(?, ?, ?)"), {object->Id, name, field->Value.toString()});
          break;
      }
      TDFLD* written = field.get();
      // The flag is cleared only once the unit commits, so a failed save leaves every field marked
      // for the next attempt.
      AfterCommit([written] { written->Modified = false; });  // a rolled-back value stays to be saved
    }
  });
}
