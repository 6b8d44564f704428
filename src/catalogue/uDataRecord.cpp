/*
 * Holds typed records. A header lists field definitions, each with its type code and, for
 * reference types, the resolved reference book or object class. A record holds one TDFLD per
 * definition at the same index. SetValue converts input by the field's type and raises the
 * Modified and Changed flags only when the stored value really differs; AsText turns the value
 * back into display text. The static ClassResolver lets definitions find object classes without
 * depending on the objects manager.
 */
#include "catalogue/uDataRecord.h"

#include <QDateTime>

#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uDateTime.h"

using namespace Qt::Literals::StringLiterals;

// There is one resolver for the whole process, installed and cleared by TObjsManager.
std::function<IRefClass*(const QString&)> TDRecordHeader::ClassResolver;

namespace {
// Invalid and null count as equal. Values of different types never match, so int 5 against double
// 5.0 counts as a change.
bool SameValue(const QVariant& a, const QVariant& b) {
  const bool aNull = !a.isValid() || a.isNull();
  const bool bNull = !b.isValid() || b.isNull();
  if (aNull || bNull) return aNull == bNull;
  if (a.typeId() != b.typeId()) return false;
  return a == b;
}

// The result is QVariant() to clear the field on null input, nullopt to reject the input and leave
// the field alone, or the converted value. Text and blob types fall to default and are kept as
// given.
std::optional<QVariant> Convert(const TDFLDheader& def, const QVariant& v, const QVariant& current) {
  if (!v.isValid() || v.isNull()) return QVariant();
  switch (def.TypeCode) {
    case atString: return QVariant(v.toString());
    case atInteger: {
      bool ok = false;
      const int number = v.toString().trimmed().toInt(&ok, 10);
      // Unparseable integer text such as "12a" keeps the current value.
      return ok ? QVariant(number) : current;
    }
    case atFloat:
      // Unparseable float text becomes 0.0, unlike integers, which keep the current value.
      if (v.typeId() == QMetaType::QString) return QVariant(ParseLocalFloat(v.toString()).value_or(0.0));
      return QVariant(v.toDouble());
    case atDate:
      if (v.typeId() == QMetaType::QString) {
        const QDateTime parsed = ParseShortDateTime(v.toString());
        return QVariant(parsed.isValid() ? parsed : FromDateTime(0));
      }
      if (v.typeId() == QMetaType::QDateTime) return v;
      if (v.typeId() == QMetaType::QDate) return QVariant(v.toDate().startOfDay());
      return QVariant(FromDateTime(v.toDouble()));
    case atCode: {
      // Code and object fields reject any value when their reference book or class is unset, or
      // when the text does not resolve.
      if (!def.RefBook) return std::nullopt;
      const auto code = def.RefBook->ResolveCode(v.toString());
      return code ? std::optional<QVariant>(QVariant(*code)) : std::nullopt;
    }
    case atObject: {
      if (!def.RefClass) return std::nullopt;
      const auto name = def.RefClass->ResolveReference(v.toString());
      return name ? std::optional<QVariant>(QVariant(*name)) : std::nullopt;
    }
    default: return v;
  }
}
}  // namespace

// Integer, float, date, text and blob need an exact match, while code and object need only their
// prefix. Anything else, such as "boolean", is treated as a string.
int TypeCodeOf(const QString& typeText) {
  if (typeText == QLatin1String("integer")) return atInteger;
  if (typeText == QLatin1String("float")) return atFloat;
  if (typeText == QLatin1String("date")) return atDate;
  if (typeText.startsWith(QLatin1String("code:"))) return atCode;
  if (typeText.startsWith(QLatin1String("object:"))) return atObject;
  if (typeText == QLatin1String("text")) return atText;
  if (typeText == QLatin1String("blob")) return atBlob;
  return atString;
}

// A name already present, compared case-insensitively, returns the existing definition unchanged,
// and the new caption and type are ignored. Returned pointers stay valid as the vector grows,
// because each definition is heap-owned.
TDFLDheader* TDRecordHeader::AddField(const QString& name, const QString& caption, int maxLength,
                                      const QString& typeText) {
  if (TDFLDheader* existing = FieldDefinition(name)) return existing;
  auto def = std::make_unique<TDFLDheader>();
  def->Name = name;
  def->Caption = caption;
  def->MaxLength = maxLength;
  def->TypeText = typeText;
  def->TypeCode = TypeCodeOf(typeText);
  // This takes the text after the first colon: "object:EduObject" gives "EduObject".
  const QString target = typeText.section(u':', 1);
  if (def->TypeCode == atCode && App().RBManager) def->RefBook = App().RBManager->FindBook(target);
  // If the resolver is unset or the class is not defined yet, RefClass stays null.
  // TObjsManager::LinkObjectReferences fills it in later.
  if (def->TypeCode == atObject && ClassResolver) def->RefClass = ClassResolver(u"objects."_s + target);
  Fields.push_back(std::move(def));
  return Fields.back().get();
}

TDFLDheader* TDRecordHeader::FieldDefinition(const QString& name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : Fields[index].get();
}

int TDRecordHeader::IndexOf(const QString& name) const {
  for (size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i]->Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// A rejected or unchanged value leaves both flags as they are. SetModified later resets only
// Modified, never Changed.
void TDFLD::SetValue(const QVariant& value) {
  const std::optional<QVariant> candidate = Convert(*Definition, value, Value);
  if (!candidate || SameValue(*candidate, Value)) return;
  Value = *candidate;
  Modified = true;
  Changed = true;
}

// The branch is chosen by the exact type text, so a "code:" field without a reference book falls
// through to the raw value. An unknown code gives an empty string.
QString TDFLD::AsText() const {
  if (IsNull()) return {};
  const QString& type = Definition->TypeText;
  if (type == QLatin1String("integer")) return QString::number(Value.toInt());
  if (type == QLatin1String("float")) return FloatFieldText(Value.toDouble());
  if (type == QLatin1String("date")) return FormatShortDate(Value.toDateTime().date());
  if (Definition->RefBook) {
    const TRBItem* item = Definition->RefBook->ItemByCode(Value.toInt());
    return item ? item->Caption : QString();
  }
  if (Definition->RefClass) return Definition->RefClass->ObjectCaption(Value.toString()).value_or(QString());
  return Value.toString();
}

TDRecord::TDRecord(TDRecordHeader* header) : Header(header) { SyncWithHeader(); }

// Appends fields only for definitions beyond the current count, relying on the header only ever
// growing at the end. Call it after adding fields to the header.
void TDRecord::SyncWithHeader() {
  for (size_t i = Values.size(); i < Header->Fields.size(); ++i)
    Values.push_back(std::make_unique<TDFLD>(Header->Fields[i].get()));
}

TDFLD* TDRecord::FieldByName(const QString& name) const {
  const int index = Header->IndexOf(name);
  // A definition added after the last sync has no field yet, so this returns null.
  return (index < 0 || index >= static_cast<int>(Values.size())) ? nullptr : Values[index].get();
}

bool TDRecord::IsModified() const {
  for (const auto& field : Values)
    if (field->Modified) return true;
  return false;
}

void TDRecord::SetModified(bool flag) {
  for (const auto& field : Values) field->Modified = flag;
}

// Clearing goes through SetValue, so Changed is raised on any field that held a value, and
// Modified is then forced to flag.
void TDRecord::ResetValues(bool flag) {
  for (const auto& field : Values) {
    field->SetValue(QVariant());
    field->Modified = flag;
  }
}

// The value is padded to width 5 with two decimals: 2.5 gives " 2.50" and 123.456 gives "123.46".
QString FloatFieldText(double value) { return QString::asprintf("%5.2f", value); }

// " 2,5 " gives 2.5. "1,234.5" becomes "1.234.5", which fails, so it returns nullopt.
std::optional<double> ParseLocalFloat(const QString& text) {
  QString t = text.trimmed();
  t.replace(u',', u'.');
  bool ok = false;
  const double value = t.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}
