#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "GridTestUtil.h"
#include "SpreadsheetReader.h"
#include "StoreFixture.h"
#include "TestDoubles.h"
#include "forms/uFieldCell.h"
#include "grid/uVGColors.h"
#include "grid/wGridFrame.h"
#include "pages/wCommonPageFrame.h"
#include "platform/uDesktop.h"
#include "platform/uDialogs.h"
#include "platform/uLog.h"

namespace {
// Records the files the export would open instead of starting a spreadsheet.
struct TLauncherScope {
  std::vector<QString> Opened;
  TLauncherScope() {
    SetFileLauncher([this](const QString& p) {
      Opened.push_back(p);
      return true;
    });
  }
  ~TLauncherScope() { SetFileLauncher(nullptr); }
};

TColor BoxColour(const QGroupBox* box) {
  const QColor c = box->palette().color(QPalette::Window);
  return static_cast<TColor>(c.blue() << 16 | c.green() << 8 | c.red());
}
}  // namespace

class CommonPageTest : public ShippedStoreFixture {
 protected:
  void SetUp() override {
    ShippedStoreFixture::SetUp();
    School = AddObject("objects.EduObject", "scid_5081",
                       {{"code", "5081"}, {"caption", "Школа № 17"}, {"school_type", "5"}, {"phone", "5-17-17"}});
    App().CurrentSchool = School;
    const struct {
      const char* name;
      const char* code;
      const char* caption;
      const char* teacher;
    } classes[] = {{"cls_10", "10А", "10 А", "t10"}, {"cls_2", "2А", "2А", ""}, {"cls_1", "1Б", "5", "t1"}};
    for (const auto& c : classes) {
      Classes[c.name] =
          AddObject("objects.EduClass", c.name, {{"code", c.code}, {"caption", c.caption}, {"teachercode", c.teacher}});
      Store->AddRelation("is_class_of", Classes[c.name], School, QDate(2017, 9, 1));
    }
    OpenPage();
  }
  void TearDown() override {
    Page.reset();
    ShippedStoreFixture::TearDown();
  }
  // A fresh page over a fresh start of the store.
  void OpenPage() {
    Page.reset();
    Page = std::make_unique<TCommonPageFrame>();
    Page->resize(1200, 700);
    Page->Init();
    Page->show();
    Pump(Page.get());
  }
  void Restart() {
    Page.reset();
    OpenStore();
    School = App().CurrentSchool = Object("scid_5081");
    for (auto& [name, object] : Classes) object = Object(QString::fromStdString(name));
    OpenPage();
  }
  // The school card's row of an attribute.
  PVirtualAxisItem CardRow(const QString& attribute) {
    TVirtualDGrid* g = Page->SchoolGrid->VirtualDGrid;
    for (PVirtualAxisItem row = g->Rows->GetFirst(); row; row = row->NextSibling)
      if (auto* cell = dynamic_cast<TFieldCell*>(Page->SchoolGrid->GetValue(row, g->Cols->GetItem(1))))
        if (cell->Field == School->FieldByName(attribute)) return row;
    return nullptr;
  }
  QString ClassText(int row, int column) {
    TVirtualDGrid* g = Page->ClassesGrid->VirtualDGrid;
    const TBaseCellValue* v = Page->ClassesGrid->GetValue(g->Rows->GetItem(row), g->Cols->GetItem(column));
    return v ? v->GetDisplayText() : QStringLiteral("<none>");
  }
  // Edits a cell as the operator does: F2, the new text, Enter.
  void TypeInto(TGridFrame* grid, PVirtualAxisItem row, PVirtualAxisItem column, const QString& text) {
    TVirtualDGrid* g = grid->VirtualDGrid;
    Page->activateWindow();
    g->setFocus();
    g->FocusedRow = row;
    g->FocusedCol = column;
    SendKey(g, Qt::Key_F2);
    Pump(Page.get());
    auto link = std::dynamic_pointer_cast<TVGCellEditLink>(g->Editor());
    ASSERT_NE(link, nullptr);
    QWidget* editor = link->EditControl();
    ASSERT_NE(editor, nullptr);
    SendKey(editor, Qt::Key_A, Qt::ControlModifier);
    for (const QChar ch : text) SendKey(editor, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    SendKey(editor, Qt::Key_Return);
    Pump(Page.get());
  }

  TDObject* School = nullptr;
  std::map<std::string, TDObject*> Classes;
  std::unique_ptr<TCommonPageFrame> Page;
  TDialogsRecorderScope Dialogs;
};

TEST_F(CommonPageTest, SchoolCardAndClassListAsBuilt) {
  EXPECT_EQ(Page->gbSchoolInfo->title(), "Информация об учебном заведении");
  EXPECT_EQ(Page->gbClassesInfo->title(), "Учебные классы");
  EXPECT_EQ(Page->SchoolGrid->objectName(), "GF_GFC");
  EXPECT_EQ(Page->ClassesGrid->objectName(), "GF_GFT");
  EXPECT_EQ(Page->TopBand->height(), 76);

  TVirtualDGrid* card = Page->SchoolGrid->VirtualDGrid;
  const auto& headers = App().ObjsManager->FindClass("objects.EduObject")->DisplayHeaders;
  ASSERT_EQ(card->Rows->GetCount(), static_cast<int>(headers.size()) + 1);
  ASSERT_EQ(card->Cols->GetCount(), 2);
  EXPECT_EQ(card->Cols->GetItem(0)->Size, 200);
  EXPECT_EQ(card->Cols->GetItem(1)->Size, 250);
  EXPECT_EQ(card->Rows->FixedItem, card->Rows->GetItem(0));
  EXPECT_EQ(card->Cols->FixedItem, card->Cols->GetItem(0));
  auto text = [&](int row, int col) {
    return Page->SchoolGrid->GetValue(card->Rows->GetItem(row), card->Cols->GetItem(col))->GetDisplayText();
  };
  EXPECT_EQ(text(0, 0), "Наименование параметра");
  EXPECT_EQ(text(0, 1), "Значение параметра");
  EXPECT_EQ(text(1, 0), "Код учебного заведения");
  EXPECT_EQ(text(1, 1), "5081");
  EXPECT_EQ(text(2, 1), "Школа № 17");
  auto* captionCell =
      dynamic_cast<TCellValue*>(Page->SchoolGrid->GetValue(card->Rows->GetItem(1), card->Cols->GetItem(0)));
  ASSERT_NE(captionCell, nullptr);
  EXPECT_EQ(captionCell->Interior->BGColor, 0x00FFC6C5u);

  // A coded attribute shows its book's caption, keeps its code and is edited through the list.
  auto* type = dynamic_cast<TFieldCell*>(Page->SchoolGrid->GetValue(CardRow("school_type"), card->Cols->GetItem(1)));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->GetDisplayText(), "Гимназия");
  EXPECT_EQ(type->GetText(), "5");
  EXPECT_NE(std::dynamic_pointer_cast<TRBFieldEditLink>(type->CreateEditor()), nullptr);

  // Classes by code in natural order; corrections applied; only the code is read-only.
  TVirtualDGrid* list = Page->ClassesGrid->VirtualDGrid;
  ASSERT_EQ(list->Rows->GetCount(), 4);
  ASSERT_EQ(list->Cols->GetCount(), 4);
  EXPECT_EQ(list->Rows->FixedItem, list->Rows->GetItem(0));
  EXPECT_EQ(list->Cols->FixedItem, nullptr);
  EXPECT_EQ(list->Cols->GetItem(3)->Size, 250);
  const QStringList header = {ClassText(0, 0), ClassText(0, 1), ClassText(0, 2), ClassText(0, 3)};
  EXPECT_EQ(header, QStringList({"Код класса", "Класс", "Код учителя", "Учитель (ФИО)"}));
  const char* expected[][3] = {{"1Б", "5 класс", "t1"}, {"2А", "2А класс", "2А"}, {"10А", "10 А", "t10"}};
  for (int row = 1; row <= 3; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(ClassText(row, col), expected[row - 1][col]) << row << "," << col;
    for (int col = 0; col < 4; ++col) {
      const TBaseCellValue* v = Page->ClassesGrid->GetValue(list->Rows->GetItem(row), list->Cols->GetItem(col));
      EXPECT_EQ(v->IsEditable(), col != 0) << row << "," << col;
    }
  }
  EXPECT_EQ(Page->ClassRows.size(), 3u);
  EXPECT_EQ(Page->ClassRows[list->Rows->GetItem(1)], Classes["cls_1"]);
  EXPECT_EQ(BoxColour(Page->gbSchoolInfo), BoxSavedColor);
  EXPECT_EQ(BoxColour(Page->gbClassesInfo), BoxSavedColor);

  // The corrections were stored: a new start reads them from the database.
  Restart();
  EXPECT_EQ(Classes["cls_1"]->Text("caption"), "5 класс");
  EXPECT_EQ(Classes["cls_2"]->Text("teachercode"), "2А");
  EXPECT_EQ(Classes["cls_10"]->Text("caption"), "10 А");
  SaveScreenshot(Page.get(), "school_page");
}

TEST_F(CommonPageTest, EditedFieldIsStoredRefreshedAndBack) {
  TGridFrame* card = Page->SchoolGrid;
  PVirtualAxisItem phone = CardRow("phone");
  ASSERT_NE(phone, nullptr);
  TypeInto(card, phone, card->VirtualDGrid->Cols->GetItem(1), "8-800");
  EXPECT_EQ(School->Text("phone"), "8-800");
  EXPECT_EQ(BoxColour(Page->gbSchoolInfo), BoxUnsavedColor);
  EXPECT_EQ(BoxColour(Page->gbClassesInfo), BoxSavedColor);

  // A class edited in memory is stored along with the card.
  Classes["cls_10"]->FieldByName("teacher")->SetValue(QString("Иванова"));
  Page->btStore->click();
  EXPECT_EQ(BoxColour(Page->gbSchoolInfo), BoxSavedColor);
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());

  // An edit not stored is dropped by the refresh.
  TypeInto(card, phone, card->VirtualDGrid->Cols->GetItem(1), "000");
  EXPECT_EQ(School->Text("phone"), "000");
  Page->btRefresh->click();
  EXPECT_EQ(School->Text("phone"), "8-800");
  EXPECT_EQ(card->GetValue(phone, card->VirtualDGrid->Cols->GetItem(1))->GetDisplayText(), "8-800");
  EXPECT_EQ(BoxColour(Page->gbSchoolInfo), BoxSavedColor);

  Restart();
  EXPECT_EQ(School->Text("phone"), "8-800");
  EXPECT_EQ(Classes["cls_10"]->Text("teacher"), "Иванова");
}

// Long values are read whole: their rows grow to the wrapped text (up to a
// limit) and the hint carries the whole text; short ones keep one line.
TEST_F(CommonPageTest, LongValuesWrapInTallerRows) {
  const QString address =
      "628400, Ханты-Мансийский автономный округ - Югра, г. Северогорск, микрорайон Сиреневый, "
      "ул. Первооткрывателей, д. 12, корп. 3, строение 1 (вход со двора)";
  QStringList words;
  for (int i = 0; i < 80; ++i) words << "учреждение";
  const QString fullName = words.join(' ');
  School->FieldByName("address")->SetValue(address);
  School->FieldByName("fullcaption")->SetValue(fullName);
  School->Store();
  OpenPage();
  SaveScreenshot(Page.get(), "school_card_long_values");

  TGridFrame* card = Page->SchoolGrid;
  TVirtualDGrid* g = card->VirtualDGrid;
  const PVirtualAxisItem values = g->Cols->GetItem(1);
  const auto cellOf = [&](const char* attribute) {
    return dynamic_cast<TFieldCell*>(card->GetValue(CardRow(attribute), values));
  };
  ASSERT_TRUE(CardRow("address") && CardRow("fullcaption") && CardRow("phone"));
  const QFontMetrics metrics(cellOf("address")->Interior->MakeFont());
  const int wrapped = metrics.boundingRect(QRect(0, 0, values->Size - 6, 1 << 20), Qt::TextWordWrap, address).height();
  ASSERT_GT(wrapped, metrics.lineSpacing());  // the address does not fit on one line
  EXPECT_GE(CardRow("address")->Size, wrapped);
  EXPECT_EQ(cellOf("address")->GetHint(), address);
  // A very long text stops growing at the limit; the hint still has it all.
  EXPECT_EQ(CardRow("fullcaption")->Size, TCommonPageFrame::kMaxValueLines * metrics.lineSpacing() + 6);
  EXPECT_EQ(cellOf("fullcaption")->GetHint(), fullName);
  EXPECT_EQ(CardRow("phone")->Size, g->Rows->DefaultItemSize);
  EXPECT_TRUE(cellOf("phone")->GetHint().isEmpty());

  // An edit that shortens the value gives the row its one line back.
  TypeInto(card, CardRow("address"), values, "ул. Мира, 1");
  EXPECT_EQ(School->Text("address"), "ул. Мира, 1");
  EXPECT_EQ(CardRow("address")->Size, g->Rows->DefaultItemSize);
  EXPECT_TRUE(cellOf("address")->GetHint().isEmpty());
}

TEST_F(CommonPageTest, ClassEditColoursItsBoxAndExportsReadBack) {
  TGridFrame* list = Page->ClassesGrid;
  TVirtualDGrid* g = list->VirtualDGrid;
  TypeInto(list, g->Rows->GetItem(3), g->Cols->GetItem(3), "Петрова");
  EXPECT_EQ(Classes["cls_10"]->Text("teacher"), "Петрова");
  EXPECT_EQ(BoxColour(Page->gbClassesInfo), BoxUnsavedColor);
  EXPECT_EQ(BoxColour(Page->gbSchoolInfo), BoxSavedColor);

  TLauncherScope launcher;
  Page->miClassesInfoToExcel->trigger();
  ASSERT_EQ(launcher.Opened.size(), 1u);
  std::map<QString, QString> sheet = SheetTexts(launcher.Opened[0]);
  EXPECT_EQ(sheet["A1"], "Код класса");
  EXPECT_EQ(sheet["D1"], "Учитель (ФИО)");
  EXPECT_EQ(sheet["A2"], "1Б");
  EXPECT_EQ(sheet["B2"], "5 класс");
  EXPECT_EQ(sheet["A4"], "10А");
  EXPECT_EQ(sheet["D4"], "Петрова");

  Page->miSCInfoToExcel->trigger();
  ASSERT_EQ(launcher.Opened.size(), 2u);
  sheet = SheetTexts(launcher.Opened[1]);
  EXPECT_EQ(sheet["A1"], "Наименование параметра");
  EXPECT_EQ(sheet["A2"], "Код учебного заведения");
  EXPECT_EQ(sheet["B2"], "5081");
  EXPECT_EQ(sheet["B3"], "Школа № 17");
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());

  // The refresh drops the class edit that was not stored.
  Page->btRefresh->click();
  EXPECT_TRUE(Classes["cls_10"]->Text("teacher").isEmpty());
  EXPECT_TRUE(list->GetValue(g->Rows->GetItem(3), g->Cols->GetItem(3))->GetDisplayText().isEmpty());
  EXPECT_EQ(BoxColour(Page->gbClassesInfo), BoxSavedColor);

  // A failing export is reported, not thrown at the operator.
  SetFileLauncher([](const QString&) { return false; });
  Page->miSCInfoToExcel->trigger();
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, "Внимание!");
}

// An engine error while the card is stored: the operator reads a Russian
// sentence, the engine's own (English) words are in the log.
TEST_F(CommonPageTest, AnEngineErrorOnSaveIsToldInRussianAndLogged) {
  Store->UpdateSQL(
      "CREATE TRIGGER T_BREAK FOR TB_OATTRS_STR BEFORE INSERT OR UPDATE AS DECLARE X INTEGER; BEGIN "
      "IF (NEW.AVALUE = 'BREAK') THEN X = 1 / 0; END");
  Store->CloseUpdate();
  TTempFolder logFolder;
  ASSERT_TRUE(OpenLogFile(logFolder.Path()));
  School->FieldByName("address")->SetValue(QStringLiteral("BREAK"));
  EXPECT_FALSE(Page->TryStore());
  CloseLogFile();
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  const QString shown = Dialogs.Recorder.Messages[0].Text;
  EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("не может быть вычислено"))) << shown.toStdString();
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, "Внимание!");
  QFile log(logFolder.File(LogFileName()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(logged.contains(QStringLiteral("talvex.pages: shown to the operator: ")) &&
              logged.contains(QStringLiteral("arithmetic exception")))
      << logged.toStdString();
}
