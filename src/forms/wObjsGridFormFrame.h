#pragma once
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "forms/uFormColumn.h"
#include "forms/wGridFormFrame.h"

class TDObject;
class TDFLDheader;
class TFormItem;
class TPeriodRecord;
class TRBItem;
class TXmlElement;

// One column of a form definition, shown as a grid column.
class TGridColumn : public TFormColumn {
 public:
  PVirtualAxisItem Item = nullptr;  // the grid column; its Data points back here

  int Position() const;  // 0-based position of the column in the grid
};

// The object grid of a form definition: columns, header rows with their
// merged cells, the fixed area, the tree column, and the cells of every
// domain object shown as a row.  Which objects become rows, and loading and
// saving their values, is the descendants' business.
class TObjsGridFormFrame : public TGridFormFrame {
  Q_OBJECT

 public:
  explicit TObjsGridFormFrame(QWidget* Parent = nullptr);
  ~TObjsGridFormFrame() override;

  std::map<PVirtualAxisItem, TDObject*> RowObjects;
  std::vector<std::unique_ptr<TGridColumn>> Columns;  // definition order
  TDObject* HotObject = nullptr;
  TDObject* ContextObject = nullptr;
  TPeriodRecord* Period = nullptr;
  TRBItem* DefaultDataKind = nullptr;
  QString MainColumnName;
  bool Collapsed = false;
  int FixCol = -1;
  int FixRow = -1;

  void Initialize() override;
  // Builds columns and header rows; a text that is not well-formed XML or a
  // "datakind" that is not an integer raises an error (what was built stays).
  void LoadDefinition(const QString& Text) override;
  virtual PVirtualAxisItem AddObjectRow(PVirtualAxisItem ParentRow, TDObject* Object);
  // Creates the cells of one row, one per column; Overrides (column -> text)
  // are macro-expanded with the row object and take the place of attributes.
  virtual void FillObjectRow(TDObject* Object, PVirtualAxisItem Row,
                             const std::map<TGridColumn*, QString>* Overrides = nullptr);
  TDObject* RowObject(PVirtualAxisItem Row) const;
  virtual void SetContext(TDObject* Object, TPeriodRecord* APeriod);
  // Removes a row with its cells and its bound object entry.
  void RemoveObjectRow(PVirtualAxisItem Row);

  QString ExpandMacros(const QString& Text, TDObject* Object) const;
  QString ResolveObjectWord(const QString& Word, TDObject* Object) const;

  TGridColumn* ColumnByName(const QString& Name) const;
  TGridColumn* ColumnOf(PVirtualAxisItem ColItem) const;

  // Loads the definition resource named after the form item's "file".
  static QString DefinitionText(const TFormItem& Item);

 protected:
  virtual void ReadColumns(const TXmlElement& Node);
  virtual void ReadTitle(const TXmlElement& Node);
  virtual void AddTitleRow(const TXmlElement& Node, PVirtualAxisItem ParentRow, TDObject* Object);
  virtual void FillTitleRowCells(const TXmlElement& Node, TDObject* Object, PVirtualAxisItem Row);
  // The value cell of an indicator column for a row object.
  virtual void PutValueCell(TBaseCellObject* Slot, TGridColumn* Column, TDObject* Object);
  virtual void PutFieldCell(TBaseCellObject* Slot, TGridColumn* Column, TDObject* Object);

  QAction* N1 = nullptr;  // "Копировать"
  QAction* N2 = nullptr;  // "Вставить"

 private:
  QHash<QString, TGridColumn*> FColumnsByName;
};
