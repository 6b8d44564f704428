/*
 * A read-only view over a libxml2 tree. TXmlDocument::Parse builds and owns the tree, using a
 * parser context of its own. TXmlElement is a non-owning node pointer that walks the tree and is
 * valid only while its document lives. Every accessor on a null element answers an empty value.
 */
#include "platform/uXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {
// A null libxml string becomes a null QString, so absent values read as empty.
QString FromXml(const xmlChar* text) {
  return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool NameIs(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Skips text, comment and other non-element nodes; null when no element follows.
xmlNode* NextElement(xmlNode* node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}
}  // namespace

QString TXmlElement::Name() const { return Node ? FromXml(Node->name) : QString(); }

bool TXmlElement::HasAttribute(const char* name) const {
  return Node && xmlHasProp(Node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

QString TXmlElement::Attribute(const char* name) const {
  if (!Node) return {};
  xmlChar* value = xmlGetProp(Node, reinterpret_cast<const xmlChar*>(name));
  QString result = FromXml(value);
  // The caller owns xmlGetProp's copy, so it is freed once converted.
  xmlFree(value);
  return result;
}

QString TXmlElement::Text() const {
  if (!Node) return {};
  // xmlNodeGetContent joins the text of all descendants, nested elements included.
  xmlChar* value = xmlNodeGetContent(Node);
  QString result = FromXml(value);
  xmlFree(value);
  return result;
}

std::vector<TXmlElement> TXmlElement::Children() const {
  std::vector<TXmlElement> result;
  if (!Node) return result;
  for (xmlNode* child = Node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) result.emplace_back(child);
  return result;
}

std::vector<TXmlElement> TXmlElement::Children(const char* name) const {
  std::vector<TXmlElement> result;
  if (!Node) return result;
  for (xmlNode* child = Node->children; child; child = child->next)
    if (NameIs(child, name)) result.emplace_back(child);
  return result;
}

TXmlElement TXmlElement::FirstChild(const char* name) const {
  if (!Node) return {};
  for (xmlNode* child = Node->children; child; child = child->next)
    if (NameIs(child, name)) return TXmlElement(child);
  return {};
}

TXmlElement TXmlElement::FirstChild() const { return Node ? TXmlElement(NextElement(Node->children)) : TXmlElement(); }

TXmlElement TXmlElement::NextSibling() const { return Node ? TXmlElement(NextElement(Node->next)) : TXmlElement(); }

std::unique_ptr<TXmlDocument> TXmlDocument::Parse(const QByteArray& bytes) {
  // Runs xmlInitParser once; function-local static initialisation is thread-safe.
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  // A context of its own, so the message is this parse's and never a stale one
  // left in the global error by an earlier document.
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) throw EXmlError(QStringLiteral("Разбор XML не начат: недостаточно памяти"));
  // NONET forbids network fetches, and NOERROR/NOWARNING keep messages off stderr; they still
  // reach ctxt->lastError.
  xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // A document the parser recovered despite errors is discarded, so callers only ever see
  // well-formed trees.
  if (doc && !ctxt->wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  if (!doc) {
    // The parser's own words (English) stay in what() for the log.
    const xmlError& error = ctxt->lastError;
    if (!error.message) throw EXmlError(QStringLiteral("Ошибка разбора XML"));
    // The operator's text carries only the line number; what() gets that text plus the parser's
    // own message.
    const QString where = QStringLiteral("Ошибка разбора XML (строка %1)").arg(error.line);
    throw EXmlError(where + QStringLiteral(": ") + QString::fromUtf8(error.message).trimmed(), TForOperator{where});
  }
  return std::unique_ptr<TXmlDocument>(new TXmlDocument(doc));
}

std::unique_ptr<TXmlDocument> TXmlDocument::TryParse(const QByteArray& bytes) {
  try {
    // Only EXmlError becomes nullptr; any other exception still propagates.
    return Parse(bytes);
  } catch (const EXmlError&) {
    return nullptr;
  }
}

// Every TXmlElement taken from this document dangles once it is freed.
TXmlDocument::~TXmlDocument() { xmlFreeDoc(Doc); }

TXmlElement TXmlDocument::Root() const { return TXmlElement(xmlDocGetRootElement(Doc)); }
