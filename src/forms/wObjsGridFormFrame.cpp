/*
 * Builds a form's grid from an XML definition and binds its rows to catalogue objects.
 * LoadDefinition parses the text, then reads columns, each getting a grid column item whose Data
 * points back to its TGridColumn, and the title, whose nested row elements become a tree of rows,
 * either header or caption rows or rows bound to an object found by name. Merges, the main column,
 * widths and fixed cells are applied only after all reading. Each cell is a field cell, a value
 * cell or a caption cell depending on the column and row object, and its texts pass through
 * ExpandMacros, which replaces bracketed words with object fields. RowObjects and each row's Data
 * hold the row-to-object binding that RemoveObjectRow takes back.
 */
#include "forms/wObjsGridFormFrame.h"

#include <QAction>
#include <QApplication>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uFieldCell.h"
#include "forms/uFormDefinition.h"
#include "forms/uGridValueCell.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uErrors.h"
#include "platform/uResources.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

namespace {
QString Attr(const TXmlElement& node, const QString& name) { return node.Attribute(name.toUtf8().constData()); }

// A position is the item's AbsoluteIndex less one: an item with AbsoluteIndex 3 is at 2; none
// gives -1.
int PositionOf(PVirtualAxisItem item) { return item ? item->AbsoluteIndex - 1 : -1; }
}  // namespace

int TGridColumn::Position() const { return PositionOf(Item); }

TObjsGridFormFrame::TObjsGridFormFrame(QWidget* Parent) : TGridFormFrame(Parent) {
  N1 = GridFrame->miCopy;
  N2 = GridFrame->miPaste;
}

TObjsGridFormFrame::~TObjsGridFormFrame() = default;

// Bindings and columns of an earlier definition are dropped. DefaultDataKind becomes the item with
// code 1 of the "datakind" book when the reference-book manager and that book exist, else none;
// every value cell is given it.
void TObjsGridFormFrame::Initialize() {
  TGridFormFrame::Initialize();
  RowObjects.clear();
  Columns.clear();
  FColumnsByName.clear();
  DefaultDataKind = nullptr;
  if (App().RBManager)
    if (TRBook* book = App().RBManager->FindBook(QStringLiteral("datakind"))) DefaultDataKind = book->ItemByCode(1);
}

QString TObjsGridFormFrame::DefinitionText(const TFormItem& Item) {
  return Win1251Decode(LoadTextResource(ResourceNameOf(Item.FileName)));
}

// ---- definition -------------------------------------------------------------

void TObjsGridFormFrame::LoadDefinition(const QString& Text) {
  std::unique_ptr<TXmlDocument> doc;
  try {
    // The text goes back to Windows-1251 bytes for the parser; a parser error is rethrown as
    // EAppError built from it.
    doc = TXmlDocument::Parse(Win1251Encode(Text));
  } catch (const EXmlError& e) {
    throw EAppError(e);  // the definition's problem as the parser told it
  }
  // Elements are read in document order and others are ignored; columns must come before the
  // title, since title rows fill and merge only the columns read so far.
  for (const TXmlElement& child : doc->Root().Children()) {
    if (child.Name() == QLatin1String("columns"))
      ReadColumns(child);
    else if (child.Name() == QLatin1String("title"))
      ReadTitle(child);
  }
  for (const TMergeRect& m : Merges)
    VG->MergeCells(VG->Cols->GetItem(m.FirstCol), VG->Cols->GetItem(m.LastCol), VG->Rows->GetItem(m.FirstRow),
                   VG->Rows->GetItem(m.LastRow));
  // Position 2 is the main column when MainColumnName names no column.
  int mainColumn = 2;
  if (TGridColumn* column = ColumnByName(MainColumnName)) mainColumn = column->Position();
  VG->SetMainColumn(mainColumn);
  for (const auto& column : Columns) {
    // A column without a width is sized by the axis's new-item handler when one is set.
    if (column->Width > 0)
      VG->Cols->SetItemSize(column->Item, column->Width);  // refits the rows too
    else if (VG->Cols->OnNewItemSize)
      VG->Cols->OnNewItemSize(VG->Cols, column->Item);
  }
  VG->SetFixedCells(VG->Cols->GetItem(FixCol), VG->Rows->GetItem(FixRow));
  VG->update();
  UpdateLevelButtons();
  if (Collapsed) VG->CollapseAll(VG->Rows->Root);
}

void TObjsGridFormFrame::ReadColumns(const TXmlElement& Node) {
  for (const TXmlElement& element : Node.Children("column")) {
    auto column = std::make_unique<TGridColumn>();
    // Only the TFormColumn part is overwritten, so Item set below is kept. Column words are
    // resolved with no object, so "self" stays as written.
    static_cast<TFormColumn&>(*column) =
        ReadFormColumn(element, [this](const QString& Word) { return ResolveObjectWord(Word, nullptr); });
    column->Item = VG->Cols->AddChild(VG->Cols->Root);
    column->Item->Data = column.get();
    // With duplicate names the first column keeps the name lookup; later ones still get their own
    // grid column.
    if (!FColumnsByName.contains(column->Name)) FColumnsByName.insert(column->Name, column.get());
    Columns.push_back(std::move(column));
  }
}

void TObjsGridFormFrame::ReadTitle(const TXmlElement& Node) {
  const TDefinitionTitle title = ReadDefinitionTitle(Node);
  MainColumnName = title.MainColumn;
  Collapsed = title.Collapsed;
  FixCol = title.FixCol;
  FixRow = title.FixRow;
  for (const TXmlElement& row : Node.Children("row")) AddTitleRow(row, VG->Rows->Root, nullptr);
}

void TObjsGridFormFrame::AddTitleRow(const TXmlElement& Node, PVirtualAxisItem ParentRow, TDObject* Object) {
  PVirtualAxisItem row = AddObjectRow(ParentRow, Object);
  // HotObject is set before this row's cells and again before each child, because a child's
  // recursive call leaves it at the child's object; so "[hotobject]" in a child's object attribute
  // names this row's object.
  HotObject = Object;
  FillTitleRowCells(Node, Object, row);
  const auto position = [this](const QString& name) {
    const TGridColumn* column = ColumnByName(name);
    return column ? column->Position() : -1;
  };
  AddTitleRowMerges(Node, PositionOf(row), position, Merges);
  for (const TXmlElement& child : Node.Children("row")) {
    HotObject = Object;
    const QString name = ResolveObjectWord(child.Attribute("object"), Object);
    // With no object manager or no object of that name the child row is unbound and filled as a
    // header or caption row.
    TDObject* bound = App().ObjsManager ? App().ObjsManager->FindObjectByName(name) : nullptr;
    AddTitleRow(child, row, bound);
  }
}

void TObjsGridFormFrame::FillTitleRowCells(const TXmlElement& Node, TDObject* Object, PVirtualAxisItem Row) {
  if (!Object) {
    // Unbound rows after FixRow take caption cells aligned per column; rows up to FixRow take
    // header cells. With FixRow 1, rows at positions 0 and 1 are headers and row 2 is a caption.
    const bool caption = PositionOf(Row) > FixRow;
    for (const auto& column : Columns) {
      TBaseCellObject* slot = EmptySlot(Row, column->Item);
      std::unique_ptr<TCellValue> cell;
      if (caption) {
        cell = std::make_unique<TCaptionCell>(slot);
        cell->Interior->HAlign = static_cast<uint8_t>(column->Alignment);
      } else {
        cell = std::make_unique<THeaderCell>(slot);
      }
      cell->Value = ExpandMacros(Attr(Node, column->Name), nullptr);
      CellStore()->SetCellValue(slot, std::move(cell));
    }
    return;
  }
  // Only non-empty attribute texts of named columns become overrides of the object's own values.
  std::map<TGridColumn*, QString> overrides;
  for (const auto& column : Columns) {
    const QString text = Attr(Node, column->Name);
    if (!column->Name.isEmpty() && !text.isEmpty()) overrides[column.get()] = text;
  }
  FillObjectRow(Object, Row, &overrides);
}

// ---- object rows ------------------------------------------------------------

PVirtualAxisItem TObjsGridFormFrame::AddObjectRow(PVirtualAxisItem ParentRow, TDObject* Object) {
  PVirtualAxisItem row = VG->Rows->AddChild(ParentRow ? ParentRow : VG->Rows->Root);
  if (Object) {
    RowObjects[row] = Object;
    row->Data = Object;
  }
  return row;
}

void TObjsGridFormFrame::FillObjectRow(TDObject* Object, PVirtualAxisItem Row,
                                       const std::map<TGridColumn*, QString>* Overrides) {
  for (const auto& column : Columns) {
    TBaseCellObject* slot = EmptySlot(Row, column->Item);
    const QString* overrideText = nullptr;
    if (Overrides) {
      auto found = Overrides->find(column.get());
      if (found != Overrides->end()) overrideText = &found->second;
    }
    // An override prevents a field cell; an indicator column then still gets a value cell, and an
    // override's text reaches caption cells only.
    if (!overrideText && Object && Object->FieldByName(column->Name)) {
      PutFieldCell(slot, column.get(), Object);
    } else if (column->Indicator) {
      PutValueCell(slot, column.get(), Object);
    } else {
      auto cell = std::make_unique<TCaptionCell>(slot);
      cell->Interior->HAlign = static_cast<uint8_t>(column->Alignment);
      if (overrideText) cell->Value = ExpandMacros(*overrideText, Object);
      CellStore()->SetCellValue(slot, std::move(cell));
    }
  }
}

void TObjsGridFormFrame::PutFieldCell(TBaseCellObject* Slot, TGridColumn* Column, TDObject* Object) {
  auto cell = std::make_unique<TFieldCell>(Slot, Object->FieldByName(Column->Name));
  cell->Editable = !Column->Locked;
  cell->Interior->HAlign = static_cast<uint8_t>(Column->Alignment);
  CellStore()->SetCellValue(Slot, std::move(cell));
}

void TObjsGridFormFrame::PutValueCell(TBaseCellObject* Slot, TGridColumn* Column, TDObject* Object) {
  // Locked value cells are read-only and show no hint and no codes; unlocked ones follow the
  // column's ShowCodes.
  auto cell = std::make_unique<TGridValueCell>(Slot, Column->Indicator, Object, nullptr, DefaultDataKind);
  cell->Editable = !Column->Locked;
  cell->Interior->HAlign = static_cast<uint8_t>(Column->Alignment);
  if (Column->Locked) {
    cell->Hint.clear();
    cell->ShowCodes = false;
  } else {
    cell->ShowCodes = Column->ShowCodes;
  }
  CellStore()->SetCellValue(Slot, std::move(cell));
}

TDObject* TObjsGridFormFrame::RowObject(PVirtualAxisItem Row) const {
  auto found = RowObjects.find(Row);
  return found == RowObjects.end() ? nullptr : found->second;
}

void TObjsGridFormFrame::RemoveObjectRow(PVirtualAxisItem Row) {
  if (!Row) return;
  // The row's subtree goes with it: drop every cell and binding inside it.
  std::vector<PVirtualAxisItem> rows;
  for (PVirtualAxisItem r = Row; r; r = TVirtualGridAxis::NextInOrder(r)) {
    if (!TVirtualGridAxis::IsInSubtree(r, Row)) break;
    rows.push_back(r);
  }
  for (PVirtualAxisItem r : rows) {
    for (const auto& column : Columns) {
      // The cell leaves the changed-cell set before the store removes it, while its pointer is
      // still at hand.
      if (TBaseCellObject* cell = CellAt(r, column->Item)) GridFrame->ChangedCells.erase(cell);
      CellStore()->RemoveCell(r, column->Item);
    }
    RowObjects.erase(r);
  }
  // The grid item goes last, after every cell and binding in its subtree.
  VG->Rows->DeleteItem(Row);
}

void TObjsGridFormFrame::SetContext(TDObject* Object, TPeriodRecord* APeriod) {
  ContextObject = Object;
  Period = APeriod;
}

TGridColumn* TObjsGridFormFrame::ColumnByName(const QString& Name) const { return FColumnsByName.value(Name, nullptr); }

TGridColumn* TObjsGridFormFrame::ColumnOf(PVirtualAxisItem ColItem) const {
  // None for no item or the root; otherwise the TGridColumn stored in Data by ReadColumns.
  return ColItem && ColItem != VG->Cols->Root ? static_cast<TGridColumn*>(ColItem->Data) : nullptr;
}

// ---- macros -----------------------------------------------------------------

QString TObjsGridFormFrame::ResolveObjectWord(const QString& Word, TDObject* Object) const {
  // A word that cannot be resolved is returned as it stands: "self" with no object stays "self".
  if (Word == QLatin1String("hotobject")) return HotObject ? HotObject->Name : Word;
  if (Word == QLatin1String("mainobject")) return App().CurrentSchool ? App().CurrentSchool->Name : Word;
  if (Word == QLatin1String("self")) return Object ? Object->Name : Word;
  return Word;
}

QString TObjsGridFormFrame::ExpandMacros(const QString& Text, TDObject* Object) const {
  // Empty text and "del_mark" both expand to nothing.
  if (Text.isEmpty() || Text == QLatin1String("del_mark")) return QString();
  QString text = Text;
  // Replacements wait behind private-use markers, so that a replacement
  // holding brackets is never expanded again.
  QStringList replacements;
  for (;;) {
    // Each pass takes the first '[' and the first ']'; it stops when either is missing or the ']'
    // comes first. For "Class [self]" on an object named 7A that has no field "7A", the result is
    // "Class 7A".
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']');
    if (open < 0 || close < 0 || open > close) break;
    const QString bracketed = text.mid(open, close - open + 1);
    const QString inner = ResolveObjectWord(bracketed.mid(1, bracketed.size() - 2), Object);
    QString replacement;
    const qsizetype dot = inner.indexOf(u'.');
    // A dotted word such as "teacher.name" reads the object's "teacher" field as an object name
    // and takes "name" from that object. It gives "-" when there is no such object or its Id is
    // not above zero, and the word itself when that object lacks the field.
    if (dot >= 0) {
      replacement = QStringLiteral("-");
      const TDFLD* link = Object ? Object->FieldByName(inner.left(dot)) : nullptr;
      TDObject* linked =
          link && App().ObjsManager ? App().ObjsManager->FindObjectByName(link->Value.toString()) : nullptr;
      if (linked && linked->Id > 0) {
        const TDFLD* field = linked->FieldByName(inner.mid(dot + 1));
        replacement = field ? field->AsText() : inner;
      }
    } else {
      const TDFLD* field = Object ? Object->FieldByName(inner) : nullptr;
      replacement = field ? field->AsText() : inner;
    }
    // Each replacement gets the private-use character 0xE000 plus its index. Every
    // case-insensitive copy of the same bracket shares one marker, and markers hold no brackets,
    // so each pass removes at least one bracket pair.
    const QString marker = QString(QChar(static_cast<char16_t>(0xE000 + replacements.size())));
    replacements << replacement;
    text.replace(bracketed, marker, Qt::CaseInsensitive);
  }
  for (qsizetype i = 0; i < replacements.size(); ++i)
    text.replace(QChar(static_cast<char16_t>(0xE000 + i)), replacements[i]);
  // Text that is wholly "#name" becomes that field's text when the object has the field; otherwise
  // the '#' stays.
  if (text.startsWith(u'#') && Object)
    if (const TDFLD* field = Object->FieldByName(text.mid(1))) return field->AsText();
  return text;
}
