/*
 * Builds the teacher questionnaire view on top of the question-base form. After the base form
 * reads the definition, each "rows" element adds one grid row per question, with a coloured
 * caption cell and, when the question's indicator is found, an editable value cell. The value
 * cells start without an object or period. Reload binds every value cell to the chosen class and
 * period, and it loads values only when rows or values are marked dirty. The document is switched
 * to question mode and given one question indicator per value cell.
 */
#include "forms/wTALVEX_TEACHER.h"

#include <QApplication>

#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uErrors.h"
#include "platform/uWaitCursor.h"
#include "platform/uXml.h"

namespace {

constexpr TColor QuestionCaptionColor = 0x00FFC6C5;  // red C5, green C6, blue FF

}  // namespace

TTALVEX_TEACHER::TTALVEX_TEACHER(TFormItem* AFormItem, QWidget* Parent) : TTALVEX_QBASE(AFormItem, Parent) {}

// The base definition is loaded first. The same text is then encoded as windows-1251 and parsed
// again, and an XML error is rethrown as an application error.
void TTALVEX_TEACHER::LoadDefinition(const QString& Text) {
  TTALVEX_QBASE::LoadDefinition(Text);
  std::unique_ptr<TXmlDocument> doc;
  try {
    doc = TXmlDocument::Parse(Win1251Encode(Text));
  } catch (const EXmlError& e) {
    throw EAppError(QString::fromUtf8(e.what()));
  }
  for (const TXmlElement& rows : doc->Root().Children("rows")) ReadQuestionRows(rows);
  // the questions are no pupil rows: nothing after the last of them
  LastHeaderRow = VG->Rows->Root->LastChild;
  // The document holds one value of the class per question.
  Document.QuestionForm = true;
  // The list is cleared before it is refilled, so a second load does not duplicate it. A question
  // whose indicator was not found has no value cell and so adds no entry.
  Document.Questions.clear();
  for (TGridValueCell* cell : ValueCells()) Document.Questions.push_back(cell->Indicator);

  if (TGridColumn* column = ColumnByName(MainColumnName)) VG->SetMainColumn(column->Position());
  // Widths 300 and 400 go to the caption and value columns, each only when that column exists.
  if (PVirtualAxisItem first = VG->Cols->GetItem(0)) VG->Cols->SetItemSize(first, 300);
  if (PVirtualAxisItem second = VG->Cols->GetItem(1)) VG->Cols->SetItemSize(second, 400);
  VG->SetFixedCells(VG->Cols->GetItem(FixCol), VG->Rows->GetItem(FixRow));
  VG->update();
  UpdateLevelButtons();
  if (Collapsed) VG->CollapseAll(VG->Rows->Root);
}

void TTALVEX_TEACHER::ReadQuestionRows(const TXmlElement& Rows) {
  // The data kind is the item with code 1 of the "datakind" book, or none when the manager or the
  // book is missing. Every value cell made by this call shares it.
  TRBItem* dataKind = nullptr;
  if (App().RBManager)
    if (TRBook* book = App().RBManager->FindBook(QStringLiteral("datakind"))) dataKind = book->ItemByCode(1);
  PVirtualAxisItem first = VG->Cols->GetItem(0);
  PVirtualAxisItem second = VG->Cols->GetItem(1);
  // Without a first column no row is added at all. Without a second column, rows get captions but
  // no value cells.
  if (!first) return;
  for (const TXmlElement& element : Rows.Children("row")) {
    PVirtualAxisItem row = VG->Rows->AddChild(VG->Rows->Root);
    QuestionRows.push_back(row);
    TBaseCellObject* captionSlot = EmptySlot(row, first);
    auto caption = std::make_unique<TCaptionCell>(captionSlot);
    caption->Value = element.Attribute("caption");
    caption->Interior->BGColor = QuestionCaptionColor;
    caption->Interior->Color = QuestionCaptionColor;
    CellStore()->SetCellValue(captionSlot, std::move(caption));
    TDObject* indicator =
        App().ObjsManager ? App().ObjsManager->FindObjectByName(element.Attribute("indicator")) : nullptr;
    // A question whose indicator name is not found keeps its row and caption but gets no value
    // cell.
    if (!indicator || !second) continue;
    // the object is the class, given when a class is chosen
    TBaseCellObject* valueSlot = EmptySlot(row, second);
    auto cell = std::make_unique<TGridValueCell>(valueSlot, indicator, nullptr, nullptr, dataKind);
    cell->Editable = true;
    CellStore()->SetCellValue(valueSlot, std::move(cell));
  }
}

void TTALVEX_TEACHER::Reload(bool Force) {
  // A hidden form skips the reload unless it is forced. The dirty flags stay set, so the next
  // reload does the work.
  if (!isVisible() && !Force) return;
  const TWaitCursor wait;
  if (RowsDirty || ValuesDirty) {
    for (TGridValueCell* cell : ValueCells()) {
      // The cells are rebound before LoadValues, because they get their object and period only
      // here.
      cell->Object = ClassObject;
      cell->Period = Period;
    }
    LoadValues();
    RowsDirty = false;
    ValuesDirty = false;
  }
  VG->update();
}
