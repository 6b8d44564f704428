/*
 * Reads and writes the XML answers of the central service. Reading parses the body into a
 * TXmlDocument and accepts its document element only when it is named "root". List readers then
 * turn each "item" child into a TServiceItem, or into a typed record through ReadList and a
 * converter. ReadOkAnswer and ReadServiceAnswer use Parse, so a body that is not XML raises; the
 * other readers use TryParse, where such a body reads like one with no document element. Writing
 * builds the text by concatenation, escaping every name and value with XmlEscape, and Document
 * adds the declaration and encodes the result.
 */
#include "exchange_formats/uServiceDocuments.h"

#include "catalogue/uStringRoutines.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Keeps every "attribute" child as a name/value pair in document order, duplicates included, so
// TServiceItem::Value can settle repeats by taking the last one.
TServiceItem ReadItem(const TXmlElement& item) {
  TServiceItem out{item.Attribute("name"), item.Attribute("class"), {}};
  for (const TXmlElement& a : item.Children("attribute"))
    out.Attributes.emplace_back(a.Attribute("name"), a.Attribute("value"));
  return out;
}

// The document element; null for no document.
TXmlElement RootOf(const std::unique_ptr<TXmlDocument>& doc) { return doc ? doc->Root() : TXmlElement(); }

// The null check comes first, so a missing element answers false without its name being read.
bool IsNamed(const TXmlElement& element, const char* name) { return element && element.Name() == QLatin1String(name); }

// Top-level "root": the document element when it is so named.
TXmlElement TopRoot(const std::unique_ptr<TXmlDocument>& doc) {
  const TXmlElement root = RootOf(doc);
  return IsNamed(root, "root") ? root : TXmlElement();
}

// HasDocument and IsRoot are filled separately so a caller can tell apart a body with no element
// at all from one whose document element has another name. For example, "<error/>" gives
// HasDocument true, IsRoot false and no items. Items are read only under "root".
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

// The declaration is prepended before encoding, so the encoding it names matches the bytes that
// follow it.
QByteArray Document(const QString& body) {
  return Win1251Encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"_s + body);
}

// The class attribute is written only when ClassName is non-empty, and each attribute child goes
// on its own tab-indented line.
QString WriteItem(const TServiceItem& item) {
  QString out = u"\t<item name=\""_s + XmlEscape(item.Name) + u"\""_s;
  if (!item.ClassName.isEmpty()) out += u" class=\""_s + XmlEscape(item.ClassName) + u"\""_s;
  out += u">\n"_s;
  for (const auto& [name, value] : item.Attributes)
    out += u"\t\t<attribute name=\""_s + XmlEscape(name) + u"\" value=\""_s + XmlEscape(value) + u"\"/>\n"_s;
  return out + u"\t</item>\n"_s;
}
}  // namespace

QString TServiceItem::Value(const QString& name) const {
  QString found;  // read in order, so a repeated name ends with its last value
  for (const auto& [key, value] : Attributes)
    if (key == name) found = value;
  return found;
}

// The text must equal "OK" exactly: "ok", " OK" or a missing "root" all give false.
bool ReadOkAnswer(const QByteArray& body) {
  const auto doc = TXmlDocument::Parse(body);
  const TXmlElement root = TopRoot(doc);
  return root && root.Text() == QLatin1String("OK");
}

// A well-formed body whose document element has another name gives false rather than raising.
bool ReadServiceAnswer(const QByteArray& body) {
  const auto doc = TXmlDocument::Parse(body);
  return !TopRoot(doc).IsNull();
}

// Only the first "item" is read and any later ones are ignored. With no "root", or a "root"
// without items, the answer is nullopt.
std::optional<TServiceItem> ReadSchoolInfo(const QByteArray& body) {
  const auto doc = TXmlDocument::TryParse(body);
  const std::vector<TXmlElement> items = TopRoot(doc).Children("item");
  if (items.empty()) return std::nullopt;
  return ReadItem(items.front());
}

TServiceList<TServiceItem> ReadServiceItems(const QByteArray& body) { return ReadList<TServiceItem>(body, ReadItem); }

TServiceList<TCLSItem> ReadClassesList(const QByteArray& body) {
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

// Unlike the other lists, this reads the values as attributes of the "item" element itself, not
// from "attribute" children. The update time is kept only when "state" is exactly "1".
TServiceList<TFormState> ReadFormStates(const QByteArray& body) {
  return ReadList<TFormState>(body, [](const TXmlElement& node) {
    const bool loaded = node.Attribute("state") == QLatin1String("1");
    return TFormState{node.Attribute("formid"), loaded, loaded ? node.Attribute("update") : QString()};
  });
}

// Escaping keeps a reason that contains "<" or "&" as element text.
QByteArray ServiceTextAnswer(const QString& text) { return Document(u"<root>"_s + XmlEscape(text) + u"</root>"_s); }

QByteArray ServiceItemsAnswer(const std::vector<TServiceItem>& items) {
  QString body = u"<root>\n"_s;
  for (const TServiceItem& item : items) body += WriteItem(item);
  return Document(body + u"</root>"_s);
}

// Unloaded states are skipped and state is written as "1", which matches the test in
// ReadFormStates; reading the answer back therefore returns only the loaded forms.
QByteArray FormStatesAnswer(const std::vector<TFormState>& states) {
  QString body = u"<root>\n"_s;
  for (const TFormState& state : states)
    if (state.Loaded)
      body += u"\t<item formid=\""_s + XmlEscape(state.FormId) + u"\" state=\"1\" update=\""_s +
              XmlEscape(state.UpdateTime) + u"\"/>\n"_s;
  return Document(body + u"</root>"_s);
}
