// Every shipped form of every process opened against a database holding a
// class of pupils, and pictures of two of them with values.
#include <QDir>
#include <QImage>

#include "FormsFixture.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

namespace {
struct TTitleMerge {
  int Row;  // 0-based position of the title row (top-level rows only)
  QString First, Last;
  int Rows;
};

// The merges a definition's top-level title rows ask for, read straight from its XML.
std::vector<TTitleMerge> TitleMerges(const TXmlElement& root) {
  std::vector<TTitleMerge> merges;
  int position = 0;
  for (const TXmlElement& row : root.FirstChild("title").Children("row")) {
    std::map<QString, int> spans;
    for (const QString& entry : row.Attribute("rowspan").split(';', Qt::SkipEmptyParts))
      spans[entry.section(':', 0, 0)] = entry.section(':', 1).toInt();
    for (const QString& entry : row.Attribute("mergecols").split(';', Qt::SkipEmptyParts)) {
      const QString first = entry.section(':', 0, 0);
      merges.push_back({position, first, entry.section(':', 1), spans.count(first) ? spans[first] : 1});
      spans.erase(first);
    }
    for (const auto& [column, rows] : spans) merges.push_back({position, column, column, rows});
    position += 1 + static_cast<int>(row.Children("row").size());
  }
  return merges;
}
}  // namespace

class ShippedFormsTest : public FormsFixture {};

TEST_F(ShippedFormsTest, EveryFormOfEveryProcessOpensBoundToItsIndicators) {
  int forms = 0;
  for (const auto& process : Processes->Items) {
    SCOPED_TRACE(process->Id.toStdString());
    OpenProcess(process->Id);
    TDObject* cls = NewClass("1А", 4);
    for (const auto& item : process->Forms) {
      SCOPED_TRACE(item->Name.toStdString());
      const QString text = TObjsGridFormFrame::DefinitionText(*item);
      TTALVEX_QBASE* view = nullptr;
      ASSERT_NO_THROW(view = NewViewOf(item.get(), cls));
      ++forms;
      const auto doc = TXmlDocument::Parse(Win1251Encode(text));
      const TXmlElement root = doc->Root();
      // Every indicator column is bound to an indicator object of this process.
      for (const TXmlElement& column : root.FirstChild("columns").Children("column")) {
        const QString indicator = column.Attribute("indicator");
        if (indicator.isEmpty()) continue;
        TGridColumn* bound = view->ColumnByName(column.Attribute("name"));
        ASSERT_NE(bound, nullptr);
        ASSERT_NE(bound->Indicator, nullptr) << indicator.toStdString();
        EXPECT_EQ(bound->Indicator->MetaClass->ClassName, "objects.Indicator");
        EXPECT_EQ(bound->Indicator->Name, indicator);
        if (item->Kind == "objlist") {
          ASSERT_EQ(view->PupilRows().size(), 4u);
          for (PVirtualAxisItem row : view->PupilRows())
            EXPECT_NE(view->ValueCellAt(row, bound->Item), nullptr) << indicator.toStdString();
        }
      }
      // Question rows of the teacher questionnaire name indicators of this process too.
      for (const TXmlElement& row : root.FirstChild("rows").Children("row"))
        if (!row.Attribute("indicator").isEmpty()) {
          EXPECT_NE(App().ObjsManager->FindObjectByName(row.Attribute("indicator")), nullptr)
              << row.Attribute("indicator").toStdString();
        }
      // Headers are merged as the definition says.
      for (const TTitleMerge& m : TitleMerges(root)) {
        SCOPED_TRACE((m.First + ":" + m.Last).toStdString());
        TGridColumn* first = view->ColumnByName(m.First);
        TGridColumn* last = view->ColumnByName(m.Last);
        ASSERT_TRUE(first && last);
        TMergedCell* merged = view->VG->GetMergedCell(view->VG->Rows->GetItem(m.Row), first->Item);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->FirstCol, first->Item);
        EXPECT_EQ(merged->LastCol, last->Item);
        EXPECT_EQ(merged->FirstRow->AbsoluteIndex - 1, m.Row);
        EXPECT_EQ(merged->LastRow->AbsoluteIndex - 1, m.Row + m.Rows - 1);
      }
      EXPECT_EQ(view->LastHeaderRow, view->VG->Rows->GetItem(view->FixRow));
    }
    Views.clear();
  }
  EXPECT_EQ(forms, 41);
}

// Grabs the form with values offscreen; TALVEX_SHOTS names a folder to keep the pictures in.
TEST_F(ShippedFormsTest, FormsWithValuesArePainted) {
  struct Case {
    const char* Process;
    const char* Form;
    std::vector<std::pair<const char*, std::vector<double>>> Values;  // column -> value per pupil
  };
  const Case cases[] = {
      {"p_id1",
       "talv_02",
       {{"ind_talvo_2.1.", {1, 2, 1, 2}},
        {"ind_talvo_2.2.1.", {1, 0, 1, 1}},
        {"ind_talvo_2.2.2.", {1, 1, 0, 1}},
        {"ind_talvo_2.2.3.", {2, 1, 0, 2}},
        {"ind_talvo_2.2.4.", {2, 2, 1, 0}},
        {"ind_talvo_2.2.7.", {2, 0, 1, 2}},
        {"ind_talvo_2.2.10.", {13, 24, 1, 2}}}},
      {"p_sd1", "talv_sd_03", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Form);
    OpenProcess(c.Process);
    TDObject* cls = NewClass("1А", 4);
    TFormItem* item = Processes->CurrentProcess->FindForm(c.Form);
    ASSERT_NE(item, nullptr);
    TTALVEX_QBASE* view = NewViewOf(item, cls);
    if (c.Values.empty()) {
      // The first editable indicator columns, each pupil a different item of the column's book.
      int filled = 0;
      for (const auto& column : view->Columns) {
        if (!column->Indicator || column->Locked || filled == 6) continue;
        ++filled;
        for (int i = 0; i < 4; ++i) {
          TGridValueCell* cell = view->ValueCellAt(view->PupilRows()[i], column->Item);
          const std::vector<TRBItem*> items = cell->RefBook ? cell->RefBook->SortedItems() : std::vector<TRBItem*>();
          cell->AssignValue(TFormValue::Number(items.empty() ? i + 1 : items[(i + filled) % items.size()]->Code));
        }
      }
      EXPECT_GT(filled, 0);
    }
    for (const auto& [column, numbers] : c.Values)
      for (int i = 0; i < 4; ++i)
        view->ValueCellAt(view->PupilRows()[i], view->ColumnByName(column)->Item)
            ->AssignValue(TFormValue::Number(numbers[i]));
    view->RecalculateAll();
    ASSERT_TRUE(view->TrySave());
    Views.clear();
    TTALVEX_QBASE* reopened = NewViewOf(item, cls);
    reopened->resize(1600, 420);
    const QImage picture = reopened->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 1000);
    // Saved values read back and their derived values painted are no change.
    EXPECT_FALSE(reopened->IsModified());
    if (const QString folder = qEnvironmentVariable("TALVEX_SHOTS"); !folder.isEmpty())
      picture.save(QDir(folder).filePath(QString(c.Process) + "_" + c.Form + ".png"));
  }
}
