/*
 * Builds the exchange package as windows-1251 XML text by plain concatenation, reads it back with
 * a streaming reader, and reads short service answers through a parsed document. ReadPackage first
 * rejects text that is declared windows-1251 but reads as UTF-8, then makes one streaming pass.
 * Only when that pass finds no package does it blank the school's value title and try once more.
 * The service readers share ReadItem, TopRoot and ReadList, which report whether a document
 * element and a top-level "root" were found.
 */
#include "store/uExchangePackages.h"

#include "catalogue/uStringRoutines.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"
#include "platform/uXmlReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n");

// Names and identifiers are plain identifiers; escaping them changes nothing
// for those and keeps the document well-formed for anything else.
QString Q(const QString& text) { return XmlEscape(text); }

// One object item, then one self-closing attribute element per attribute in stored order; every
// text goes through XmlEscape.
void WriteObject(QString& out, const TPackageObject& object) {
  out += u"\n\t\t<item name=\""_s + Q(object.Name) + u"\" class=\""_s + Q(object.ClassName) + u"\">"_s;
  for (const TPackageAttribute& a : object.Attributes)
    out += u"\n\t\t\t<attribute name=\""_s + Q(a.Name) + u"\" "_s + u"caption=\""_s + Q(a.Caption) + u"\" type=\""_s +
           Q(a.Type) + u"\" "_s + u"value=\""_s + Q(a.Value) + u"\" valuetitle=\""_s + Q(a.ValueTitle) + u"\"/>"_s;
  out += QStringLiteral("\n\t\t</item>");
}

void WriteValues(QString& out, const TFormDataPackage& package) {
  // Without a period the data section stays empty; each written value takes the package's period
  // as p, not a period of its own.
  if (package.PeriodId.isEmpty()) return;
  for (const TPackageValue& v : package.Values) {
    if (v.Value.isEmpty()) continue;
    out += u"\n\t\t\t<item i=\""_s + Q(v.Indicator) + u"\" o=\""_s + Q(v.Object) + u"\" p=\""_s + Q(package.PeriodId) +
           u"\" dk=\""_s + QString::number(v.DataKind) + u"\" v=\""_s + Q(v.Value) + u"\"/>"_s;
  }
}

TServiceItem ReadItem(const TXmlElement& item) {
  // Attributes are kept as name/value pairs in document order, duplicates included; only name and
  // value are read.
  TServiceItem out{item.Attribute("name"), item.Attribute("class"), {}};
  for (const TXmlElement& a : item.Children("attribute"))
    out.Attributes.emplace_back(a.Attribute("name"), a.Attribute("value"));
  return out;
}

// The document element; null for no document.
TXmlElement RootOf(const std::unique_ptr<TXmlDocument>& doc) { return doc ? doc->Root() : TXmlElement(); }

bool IsNamed(const TXmlElement& element, const char* name) { return element && element.Name() == QLatin1String(name); }

// Top-level "root": the document element when it is so named.
TXmlElement TopRoot(const std::unique_ptr<TXmlDocument>& doc) {
  const TXmlElement root = RootOf(doc);
  return IsNamed(root, "root") ? root : TXmlElement();
}

// HasDocument tells whether any document element was parsed, and IsRoot whether it is named
// "root"; items are read only then. Example: "<list/>" gives HasDocument true, IsRoot false and no
// items.
template <class T, class F>
TServiceList<T> ReadList(const QByteArray& body, F convert) {
  TServiceList<T> list;
  const auto doc = TXmlDocument::TryParse(body);
  const TXmlElement root = RootOf(doc);
  list.HasDocument = !root.IsNull();
  list.IsRoot = IsNamed(root, "root");
  if (!list.IsRoot) return list;
  for (const TXmlElement& item : root.Children("item")) list.Items.push_back(convert(item));
  return list;
}
}  // namespace

// An absent name gives the same empty string as an empty value.
QString TServiceItem::Value(const QString& name) const {
  QString found;  // read in order, so a repeated name ends with its last value
  for (const auto& [key, value] : Attributes)
    if (key == name) found = value;
  return found;
}

QString FormDataPackageText(const TFormDataPackage& package) {
  // The header declares windows-1251, so this text matches its declaration only once it is encoded
  // by WriteFormDataPackage.
  QString out = kHeader + u"<root pid=\""_s + Q(package.ProcessId) + u"\" formid=\""_s + Q(package.FormId) +
                u"\" objectid=\""_s + Q(package.ObjectId) + u"\" periodid=\""_s + Q(package.PeriodId) + u"\">"_s;
  out += QStringLiteral("\n\t<objects>");
  for (const TPackageObject& object : package.Objects) WriteObject(out, object);
  out += QStringLiteral("\n\t</objects>\n\t<data>");
  WriteValues(out, package);
  out += QStringLiteral("\n\t</data>\n\t<relations>");
  for (const TPackageRelation& r : package.Relations)
    out += u"\n\t\t<item relation=\""_s + Q(r.Relation) + u"\" aobject=\""_s + Q(r.AObject) + u"\" bobject=\""_s +
           Q(r.BObject) + u"\"/>"_s;
  out += QStringLiteral("\n\t</relations>\n</root>");
  return out;
}

QByteArray WriteFormDataPackage(const TFormDataPackage& package) { return Win1251Encode(FormDataPackageText(package)); }

std::vector<TPackageRelation> FormRelations(const std::vector<TPackageObject>& objects, const QString& relation) {
  std::vector<TPackageRelation> out;
  // The first object is the class object: objects A, B, C with relation r give (r, B, A) and (r,
  // C, A); fewer than two objects give none.
  for (size_t i = 1; i < objects.size(); ++i) out.push_back({relation, objects[i].Name, objects[0].Name});
  return out;
}

QByteArray BlankSchoolTitle(QByteArray raw) {
  const qsizetype start = raw.indexOf("<attribute name=\"school\"");
  if (start < 0) return raw;
  // The element ends at its first "/>" unless "\"></attribute>" comes before it; without either
  // end, nothing changes.
  qsizetype close = raw.indexOf("/>", start);
  const qsizetype endTag = raw.indexOf("\"></attribute>", start);
  if (endTag >= 0 && (close < 0 || endTag < close)) close = endTag + 1;  // the closing quote stays
  if (close < 0) return raw;
  const qsizetype title = raw.indexOf("valuetitle=\"", start);
  // A valuetitle found past that end belongs to a later element, so the text is left alone.
  if (title < 0 || title >= close) return raw;
  // Bytes are overwritten with spaces, not removed, so the length and every later offset stay as
  // they were.
  for (qsizetype i = title; i < close; ++i) raw[i] = ' ';
  return raw;
}

QString TPackageReading::ProblemText() const {
  switch (Problem) {
    case TPackageProblem::None: return {};
    case TPackageProblem::NotAPackage: return QStringLiteral("не является пакетом обменного формата");
    case TPackageProblem::WrongEncoding:
      return QStringLiteral("объявлена кодировка windows-1251, а текст записан в UTF-8");
    case TPackageProblem::TooManyItems: return QStringLiteral("больше %1 элементов").arg(kMaxPackageItems);
  }
  return {};
}

namespace {
// Every byte above 127 belongs to a well-formed UTF-8 sequence, and there is
// at least one: windows-1251 Cyrillic text never reads so (its lower-case
// letters are lead bytes without continuation bytes after them).
bool ReadsAsUtf8(const QByteArray& bytes) {
  bool multibyte = false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // C2–DF start two-byte sequences, F0–F4 four, and other bytes from E0 up three; 80–C1 never
    // leads, so it rejects the text, as does a sequence cut off by the end.
    const int length = *p >= 0xF0 && *p <= 0xF4 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC2 && *p <= 0xDF ? 2 : 0;
    if (length == 0 || end - p < length) return false;
    for (int i = 1; i < length; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += length;
    multibyte = true;
  }
  return multibyte;
}

bool DeclaresWin1251(const QByteArray& raw) {
  const QByteArray encoding = DeclaredXmlEncoding(raw);
  return encoding == "windows-1251" || encoding == "cp1251";
}

// One pass of the reader over the text; none when it is not well-formed.
TPackageReading Stream(const QByteArray& raw, int maxItems) {
  TPackageReading reading;
  // Every early return reports NotAPackage; only a pass that reaches the end without a reader
  // failure sets None.
  reading.Problem = TPackageProblem::NotAPackage;
  TXmlReader reader(raw);
  // The first element must be "root"; its four attributes become the package's identifiers.
  if (!reader.NextElement() || !reader.NameIs("root")) return reading;
  TFormDataPackage package{reader.Attribute("pid"),
                           reader.Attribute("formid"),
                           reader.Attribute("objectid"),
                           reader.Attribute("periodid"),
                           {},
                           {},
                           {}};
  enum { Other, Objects, Data, Relations } section = Other;
  bool inObject = false;  // the last item read was an object item
  int items = 0;
  while (reader.NextElement()) {
    const int depth = reader.Depth();
    // A child of "root" picks the section and ends any object, so attributes never carry over
    // between sections.
    if (depth == 1) {
      section = reader.NameIs("objects")     ? Objects
                : reader.NameIs("data")      ? Data
                : reader.NameIs("relations") ? Relations
                                             : Other;
      inObject = false;
      continue;
    }
    const bool item = depth == 2 && reader.NameIs("item");
    // Attributes count only at depth three under an object item; deeper elements and other names
    // are skipped.
    const bool attribute = depth == 3 && inObject && reader.NameIs("attribute");
    if (section == Other || (!item && !attribute)) {
      // A foreign element at item depth ends the object, so later attribute elements are not
      // attached to the object before it.
      if (depth == 2) inObject = false;
      continue;
    }
    // Items and attributes of every section share one limit; with maxItems 2 the third stops the
    // read, and nothing read so far is kept.
    if (++items > maxItems) {
      reading.Problem = TPackageProblem::TooManyItems;
      return reading;
    }
    if (attribute) {
      package.Objects.back().Attributes.push_back({reader.Attribute("name"), reader.Attribute("caption"),
                                                   reader.Attribute("type"), reader.Attribute("value"),
                                                   reader.Attribute("valuetitle")});
    } else if (section == Objects) {
      package.Objects.push_back({reader.Attribute("name"), reader.Attribute("class"), {}});
    } else if (section == Data) {
      bool ok = false;
      const int kind = reader.Attribute("dk").toInt(&ok);
      package.Values.push_back(
          {reader.Attribute("i"), reader.Attribute("o"), reader.Attribute("p"), ok ? kind : -1, reader.Attribute("v")});
    } else {
      package.Relations.push_back(
          {reader.Attribute("relation"), reader.Attribute("aobject"), reader.Attribute("bobject")});
    }
    // An item in objects opens the object that the following attributes attach to, which keeps
    // Objects non-empty when back() is used.
    if (item) inObject = section == Objects;
  }
  // A reader failure anywhere reports the text as not a package, whatever was read before it.
  if (reader.Failed()) return reading;
  reading.Package = std::move(package);
  reading.Problem = TPackageProblem::None;
  return reading;
}
}  // namespace

TPackageReading ReadPackage(const QByteArray& raw, int maxItems) {
  // The encoding check runs before any parse, so such text is never streamed.
  if (DeclaresWin1251(raw) && ReadsAsUtf8(raw)) return {std::nullopt, TPackageProblem::WrongEncoding};
  TPackageReading reading = Stream(raw, maxItems);
  // Only a failure to find a package is retried; TooManyItems and success are returned as they
  // are.
  if (reading.Problem != TPackageProblem::NotAPackage) return reading;
  const QByteArray repaired = BlankSchoolTitle(raw);
  // The second pass runs only when blanking changed some byte; otherwise the first result stands.
  return repaired == raw ? reading : Stream(repaired, maxItems);
}

std::optional<TFormDataPackage> ReadFormDataPackage(const QByteArray& raw) { return ReadPackage(raw).Package; }

bool ReadOkAnswer(const QByteArray& body) {
  const auto doc = TXmlDocument::Parse(body);
  const TXmlElement root = TopRoot(doc);
  return root && root.Text() == QLatin1String("OK");
}

bool ReadServiceAnswer(const QByteArray& body) {
  const auto doc = TXmlDocument::Parse(body);
  return !TopRoot(doc).IsNull();
}

std::optional<TServiceItem> ReadSchoolInfo(const QByteArray& body) {
  const auto doc = TXmlDocument::TryParse(body);
  const std::vector<TXmlElement> items = TopRoot(doc).Children("item");
  // No document, no top-level "root" or no item in it all give nullopt; later items are ignored.
  if (items.empty()) return std::nullopt;
  return ReadItem(items.front());
}

TServiceList<TServiceItem> ReadServiceItems(const QByteArray& body) { return ReadList<TServiceItem>(body, ReadItem); }

TServiceList<TCLSItem> ReadClassesList(const QByteArray& body) {
  // Each class field is taken from the item's attribute of that name: the last one when repeated,
  // empty when absent.
  return ReadList<TCLSItem>(body, [](const TXmlElement& node) {
    const TServiceItem item = ReadItem(node);
    return TCLSItem{item.Name, item.Value(u"code"_s), item.Value(u"caption"_s), item.Value(u"school"_s),
                    item.Value(u"teachercode"_s)};
  });
}

TServiceList<TTSDItem> ReadPupilsList(const QByteArray& body) {
  return ReadList<TTSDItem>(body, [](const TXmlElement& node) {
    const TServiceItem item = ReadItem(node);
    return TTSDItem{item.Name,
                    item.Value(u"idx"_s),
                    item.Value(u"code"_s),
                    item.Value(u"caption"_s),
                    item.Value(u"sex"_s),
                    item.Value(u"month_of_birth"_s),
                    item.Value(u"year_of_birth"_s)};
  });
}

TServiceList<TFormState> ReadFormStates(const QByteArray& body) {
  return ReadList<TFormState>(body, [](const TXmlElement& node) {
    // State "1" marks the form as loaded; only then is its update attribute kept, otherwise the
    // update text is empty.
    const bool loaded = node.Attribute("state") == QLatin1String("1");
    return TFormState{node.Attribute("formid"), loaded, loaded ? node.Attribute("update") : QString()};
  });
}
