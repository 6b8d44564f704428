/*
 * A streaming pull reader over libxml2's text reader, plus a helper that reads the encoding from
 * an XML declaration. NextElement moves to each start tag in turn, and the name, depth and
 * attributes refer to that current node. An error sticks: once Error is set, NextElement always
 * answers false.
 */
#include "platform/uXmlReader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <QRegularExpression>

namespace {
// Errors are read from the return codes; nothing goes to the console.
void Silent(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

QString FromXml(const xmlChar* text) {
  return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}
}  // namespace

TXmlReader::TXmlReader(const QByteArray& bytes) {
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  // Same parser flags as TXmlDocument::Parse; a null reader marks the reader failed at once.
  Reader = xmlReaderForMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (Reader)
    xmlTextReaderSetErrorHandler(Reader, Silent, nullptr);
  else
    Error = true;
}

TXmlReader::~TXmlReader() {
  if (Reader) xmlFreeTextReader(Reader);
}

bool TXmlReader::NextElement() {
  if (Error) return false;
  for (;;) {
    const int status = xmlTextReaderRead(Reader);
    // 0 is the normal end of the document and a negative status is an error; both stop the walk.
    if (status < 0) Error = true;
    if (status <= 0) return false;
    // End tags, text and comments are passed over.
    if (xmlTextReaderNodeType(Reader) == XML_READER_TYPE_ELEMENT) return true;
  }
}

bool TXmlReader::NameIs(const char* name) const {
  const xmlChar* own = Reader ? xmlTextReaderConstName(Reader) : nullptr;
  return own && xmlStrcmp(own, reinterpret_cast<const xmlChar*>(name)) == 0;
}

QString TXmlReader::Name() const { return Reader ? FromXml(xmlTextReaderConstName(Reader)) : QString(); }

int TXmlReader::Depth() const { return Reader ? xmlTextReaderDepth(Reader) : -1; }

QString TXmlReader::Attribute(const char* name) const {
  if (!Reader) return {};
  xmlChar* value = xmlTextReaderGetAttribute(Reader, reinterpret_cast<const xmlChar*>(name));
  QString result = FromXml(value);
  xmlFree(value);
  return result;
}

QByteArray DeclaredXmlEncoding(const QByteArray& bytes) {
  // Matches only a declaration at the very start (after whitespace): encoding="Windows-1251"
  // yields "windows-1251".
  static const QRegularExpression declaration(
      QStringLiteral("^\\s*<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
  // Only the first 256 bytes are read, as Latin-1, so each byte maps to one character whatever the
  // real encoding.
  const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
  return match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray();
}
