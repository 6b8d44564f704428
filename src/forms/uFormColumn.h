#pragma once
#include <QString>
#include <functional>
#include <vector>

class TDObject;
class TDFLDheader;
class TPeriodRecord;
class TRBItem;
class TXmlElement;

// One column of a form definition: an attribute of the row objects ("class"
// and "attr"), an indicator whose values the rows hold, or a caption column.
struct TFormColumn {
  QString Name;
  QString Caption;
  TDObject* Indicator = nullptr;
  TDObject* Object = nullptr;
  TPeriodRecord* Period = nullptr;
  TRBItem* DataKind = nullptr;
  int Alignment = 0;  // 0 left, 1 right, 2 center
  TDFLDheader* AttrDef = nullptr;
  bool Locked = false;
  bool ShowCodes = false;
  int Width = 0;
};

// Reads a <column> element; ResolveWord turns the object words of the
// definition ("mainobject", "hotobject") into object names.  A "datakind"
// that is not an integer raises an error.
TFormColumn ReadFormColumn(const TXmlElement& Element, const std::function<QString(const QString&)>& ResolveWord);

// "-1" style reading of a definition's integer attribute: the fallback for a
// text that is not an integer.
int DefinitionInt(const QString& Text, int Fallback);

// What a form definition says about its data, resolved to the catalogue's
// objects: the columns, and for a form of questions (the teacher's) the indicator of every question row.  A text
// that is not well-formed XML raises an error.
struct TResolvedDefinition {
  std::vector<TFormColumn> Columns;
  std::vector<TDObject*> Questions;
  bool HasQuestionRows = false;

  static TResolvedDefinition Read(const QString& Text);
};
