#pragma once
#include <QByteArray>
#include <QString>

// A forward-only reader over the elements of a document (libxml2's text
// reader): it holds one element at a time, never a tree, so a large document
// costs little more than its bytes.  Like TXmlDocument it honours the
// encoding declaration, never touches the network and expands no entities.

struct _xmlTextReader;

class TXmlReader {
 public:
  // The bytes are read in place and must outlive the reader.
  explicit TXmlReader(const QByteArray& bytes);
  ~TXmlReader();
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;

  // Moves to the next start tag in document order; false at the end of the
  // document and at the first error (then Failed() is true).
  bool NextElement();
  bool Failed() const { return Error; }

  // The current element.
  bool NameIs(const char* name) const;
  QString Name() const;
  int Depth() const;                          // 0 for the document element
  QString Attribute(const char* name) const;  // empty when absent

 private:
  _xmlTextReader* Reader = nullptr;
  bool Error = false;
};

// The encoding named in the XML declaration, lower-cased; empty when the
// text has no declaration or the declaration names none.
QByteArray DeclaredXmlEncoding(const QByteArray& bytes);
