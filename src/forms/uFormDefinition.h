#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/uXml.h"

// A merged rectangle of a form definition by 0-based column and row positions.
struct TMergeRect {
  int FirstCol = 0;
  int FirstRow = 0;
  int LastCol = 0;
  int LastRow = 0;
};

// One <column> of a form definition as written: a pupil attribute (class and
// attr) or an indicator, with how the view shows it.
struct TDefinitionColumn {
  QString Name;
  QString Caption;
  QString Class;
  QString Attr;
  QString Indicator;
  QString Object;    // a word naming the object of the values ("mainobject", ...)
  QString DataKind;  // a code of the "datakind" book, as text
  QString Period;
  int Width = 0;      // 0: not given
  int Alignment = 0;  // 0 left, 1 right, 2 center
  bool Locked = false;
  bool ShowCodes = false;
};
TDefinitionColumn ReadDefinitionColumn(const TXmlElement& column);

// The attributes of a definition's <title>.
struct TDefinitionTitle {
  QString MainColumn;
  bool Collapsed = false;
  int FixCol = -1;  // -1 when not given as an integer
  int FixRow = -1;
  bool FixColGiven = false;
  bool FixRowGiven = false;
};
TDefinitionTitle ReadDefinitionTitle(const TXmlElement& title);

// Adds the header blocks one title row asks for: its "mergecols" ranges
// (first:last) on the row, then its "rowspan" entries (column:rows), which
// stretch the first block of their column that starts within the span (a
// group caption over several rows) or add one.  columnPosition answers a
// column's 0-based position or -1; entries naming no column are left out and
// listed in *dropped when given.
void AddTitleRowMerges(const TXmlElement& row, int rowPosition,
                       const std::function<int(const QString&)>& columnPosition, std::vector<TMergeRect>& merges,
                       QStringList* dropped = nullptr);

// A whole form definition as the form views read it, without building a
// view: columns, title, title rows and the questionnaire's rows.
class TFormDefinition {
 public:
  // The definition's bytes (windows-1251 XML); throws EXmlError when they are
  // not well-formed XML.
  explicit TFormDefinition(const QByteArray& bytes);

  // The 0-based position of the column named so, or -1.
  int ColumnOf(const QString& name) const;
  // The header blocks of the title rows, as the view merges them.
  std::vector<TMergeRect> TitleMerges(QStringList* dropped = nullptr) const;

  std::unique_ptr<TXmlDocument> Document;
  QString RootName, Type, FormId;
  std::vector<TDefinitionColumn> Columns;
  TDefinitionTitle Title;
  bool TitleAfterColumns = false;      // the title names columns defined before it
  std::vector<TXmlElement> TitleRows;  // the top-level rows of the title
  std::vector<TXmlElement> Questions;  // the rows of a questionnaire (<rows><row .../>)
};
