#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

#include "exchange_formats/uExchangeFormats.h"

// The form data package: written by concatenation in its fixed layout
// (line feeds and tabs included), windows-1251 encoded.
QString FormDataPackageText(const TFormDataPackage& package);
QByteArray WriteFormDataPackage(const TFormDataPackage& package);

// The relation items a form writes: one per object after the class object,
// from that object to the class object.
std::vector<TPackageRelation> FormRelations(const std::vector<TPackageObject>& objects, const QString& relation);

// A repair for packages whose school title was written unescaped: in the
// first element starting with <attribute name="school", the text from
// valuetitle=" up to the end of that element's start tag ("/>" or
// "></attribute>") becomes blanks.  Anything else is left as it is.
QByteArray BlankSchoolTitle(QByteArray raw);

// The most elements (object items, their attributes, data and relation
// items) one package may hold: far above the largest form of 40 pupils.
constexpr int kMaxPackageItems = 100000;

// Why a text was not read as a package.
enum class TPackageProblem { None, NotAPackage, WrongEncoding, TooManyItems };

struct TPackageReading {
  std::optional<TFormDataPackage> Package;
  TPackageProblem Problem = TPackageProblem::None;
  QString ProblemText() const;  // in Russian, for the operator
};

// Reads a package element by element, without building a document tree.
// Not a package: the text is not well-formed XML (after the school title
// repair above, when that makes it so) or its document element is not
// "root".  Children of "root" other than "objects", "data" and "relations"
// are ignored; attributes are read as elements, so the layout of one never
// changes what the next one says.  A windows-1251 declaration over UTF-8
// text and more than maxItems elements are refused unread.
TPackageReading ReadPackage(const QByteArray& raw, int maxItems = kMaxPackageItems);
std::optional<TFormDataPackage> ReadFormDataPackage(const QByteArray& raw);
