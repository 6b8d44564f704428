/*
 * Reads a form definition's XML into plain values without touching the catalogue.
 * ReadDefinitionColumn and ReadDefinitionTitle copy attributes and parse the few numeric and flag
 * ones. TFormDefinition parses the document once, keeps its root and the elements of the columns,
 * title and rows sections, and notes whether columns came before the title. TitleMerges later
 * turns the title rows' "mergecols" and "rowspan" attributes into merge rectangles, finding
 * columns by name with ColumnOf. Entries that name unknown columns or carry a bad count are left
 * out and, when asked, reported.
 */
#include "forms/uFormDefinition.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Only exact "right" and "center" are recognised; anything else, "left" or empty included, is left
// alignment.
int AlignmentOf(const QString& text) {
  if (text == "right"_L1) return 1;
  if (text == "center"_L1) return 2;
  return 0;
}

// The integer a title or column attribute gives, when it is one.
bool ReadInt(const QString& text, int* value) {
  bool ok = false;
  const int read = text.trimmed().toInt(&ok);
  // On failure the target is not touched, so a field keeps its default when the attribute is
  // missing.
  if (ok) *value = read;
  return ok;
}

// The entries "name:value" of a merge attribute; empty entries are none.
QStringList Entries(const QString& value) { return value.split(u';', Qt::SkipEmptyParts); }
}  // namespace

TDefinitionColumn ReadDefinitionColumn(const TXmlElement& element) {
  TDefinitionColumn column;
  column.Name = element.Attribute("name");
  column.Caption = element.Attribute("caption");
  column.Class = element.Attribute("class");
  column.Attr = element.Attribute("attr");
  column.Indicator = element.Attribute("indicator");
  column.Object = element.Attribute("object");
  column.DataKind = element.Attribute("datakind");
  column.Period = element.Attribute("period");
  ReadInt(element.Attribute("width"), &column.Width);
  column.Alignment = AlignmentOf(element.Attribute("align"));
  // Any non-empty text sets the flag, even "0".
  column.Locked = !element.Attribute("locked").isEmpty();
  column.ShowCodes = !element.Attribute("showrbcodes").isEmpty();
  return column;
}

TDefinitionTitle ReadDefinitionTitle(const TXmlElement& element) {
  TDefinitionTitle title;
  title.MainColumn = element.Attribute("maincolumn");
  // Only the exact text "1" collapses the title.
  title.Collapsed = element.Attribute("collapsed") == "1"_L1;
  // The Given flags tell an absent attribute from an explicit 0.
  title.FixColGiven = ReadInt(element.Attribute("fixcol"), &title.FixCol);
  title.FixRowGiven = ReadInt(element.Attribute("fixrow"), &title.FixRow);
  return title;
}

void AddTitleRowMerges(const TXmlElement& row, int rowPosition,
                       const std::function<int(const QString&)>& columnPosition, std::vector<TMergeRect>& merges,
                       QStringList* dropped) {
  const auto drop = [dropped](const QString& entry) {
    if (dropped) *dropped << entry;
  };
  // An entry "a:c" with a at column 0 and c at column 2 on row 1 gives the rectangle from (0,1) to
  // (2,1); an entry without a colon or with an unknown name is dropped.
  for (const QString& entry : Entries(row.Attribute("mergecols"))) {
    const int colon = static_cast<int>(entry.indexOf(u':'));
    const int first = colon < 0 ? -1 : columnPosition(entry.left(colon));
    const int last = colon < 0 ? -1 : columnPosition(entry.mid(colon + 1));
    if (first < 0 || last < 0) {
      drop(u"mergecols "_s + entry);
      continue;
    }
    merges.push_back({first, rowPosition, last, rowPosition});
  }
  for (const QString& entry : Entries(row.Attribute("rowspan"))) {
    const int colon = static_cast<int>(entry.indexOf(u':'));
    const int column = colon < 0 ? -1 : columnPosition(entry.left(colon));
    bool ok = false;
    // The count after the colon must be an integer; "b:x" or an entry without a colon is dropped.
    const int count = colon < 0 ? 0 : entry.mid(colon + 1).toInt(&ok);
    if (column < 0 || !ok) {
      drop(u"rowspan "_s + entry);
      continue;
    }
    const int last = rowPosition + count - 1;
    // Because mergecols are handled first, a rowspan on a column inside one of this row's merges
    // stretches that merge down instead of adding a new one: "a:c" on row 0 plus "b:2" makes the
    // merge cover rows 0 to 1.
    auto block = std::find_if(merges.begin(), merges.end(), [&](const TMergeRect& m) {
      return m.FirstCol <= column && column <= m.LastCol && m.FirstRow >= rowPosition && m.FirstRow <= last;
    });
    if (block != merges.end()) {
      block->FirstRow = rowPosition;
      block->LastRow = last;
    } else {
      // A column covered by no merge gets its own one-column block from this row down count rows.
      merges.push_back({column, rowPosition, column, last});
    }
  }
}

// Parsing happens in the initializer, so a malformed text fails construction before any section is
// read.
TFormDefinition::TFormDefinition(const QByteArray& bytes) : Document(TXmlDocument::Parse(bytes)) {
  const TXmlElement root = Document->Root();
  RootName = root.Name();
  Type = root.Attribute("type");
  FormId = root.Attribute("formid");
  for (const TXmlElement& section : root.Children()) {
    if (section.Name() == "columns"_L1) {
      for (const TXmlElement& column : section.Children("column")) Columns.push_back(ReadDefinitionColumn(column));
    } else if (section.Name() == "title"_L1) {
      // True only when a columns section appeared earlier in the document than the title.
      TitleAfterColumns = !Columns.empty();
      Title = ReadDefinitionTitle(section);
      TitleRows = section.Children("row");
    } else if (section.Name() == "rows"_L1) {
      for (const TXmlElement& row : section.Children("row")) Questions.push_back(row);
    }
  }
}

// The first column with the name wins; an unknown name gives -1, which AddTitleRowMerges treats as
// a bad entry.
int TFormDefinition::ColumnOf(const QString& name) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Name == name) return static_cast<int>(i);
  return -1;
}

std::vector<TMergeRect> TFormDefinition::TitleMerges(QStringList* dropped) const {
  std::vector<TMergeRect> merges;
  const auto position = [this](const QString& name) { return ColumnOf(name); };
  // A title row's position is its index among the title rows; dropped may be null when no report
  // is wanted.
  for (size_t r = 0; r < TitleRows.size(); ++r)
    AddTitleRowMerges(TitleRows[r], static_cast<int>(r), position, merges, dropped);
  return merges;
}
