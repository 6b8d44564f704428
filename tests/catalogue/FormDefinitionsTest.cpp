#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uFormDefinition.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "platform/uXml.h"

// The form definitions the program carries, one per form item of the
// catalogue, checked against the class document of their process: what the
// form views will bind (indicators, pupil attributes), how the header cells
// merge, and which indicators each input card's form shows.
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

QStringList Range(const QString& prefix, int first, int last) {
  QStringList names;
  for (int i = first; i <= last; ++i) names << prefix + QString::number(i) + '.';
  return names;
}

// The class document of one process: meta-classes, rules and the names of
// its indicators in document order.
class TProcessDocument {
 public:
  explicit TProcessDocument(const QString& catalogPath) {
    App().RBManager = &Books;
    Document = TXmlDocument::Parse(LoadTextResource(ResourceNameOf(catalogPath)));
    const TXmlElement root = Document->Root();
    Books.LoadRbCodes(root);
    Objects.LoadMetaClasses(root);
    Calcs.LoadFromXml(root);
    for (const TXmlElement& section : root.Children("indicators"))
      for (const TXmlElement& item : section.Children("item")) Indicators << item.Attribute("name");
  }
  ~TProcessDocument() { App().RBManager = nullptr; }

  bool Defines(const QString& indicator) const { return Indicators.contains(indicator); }
  QStringList NamesStartingWith(const QString& prefix) const {
    QStringList names;
    for (const QString& name : Indicators)
      if (name.startsWith(prefix)) names << name;
    return names;
  }

  TRBManager Books;
  TObjsManager Objects;
  TCalcsManager Calcs;
  QStringList Indicators;
  std::unique_ptr<TXmlDocument> Document;
};

// A header block: columns c1..c2, rows r1..r2 (0-based positions).
struct TBlock {
  int C1, R1, C2, R2;
  bool Contains(int c, int r) const { return c >= C1 && c <= C2 && r >= R1 && r <= R2; }
};

// A definition read by the form views' own reader, with what the checks
// below ask of it.
class TDefinition : public TFormDefinition {
 public:
  explicit TDefinition(const QByteArray& bytes)
      : TFormDefinition(bytes),
        MainColumn(Title.MainColumn),
        FixColRead(Title.FixColGiven),
        FixRowRead(Title.FixRowGiven),
        FixCol(Title.FixCol),
        FixRow(Title.FixRow) {}

  QStringList IndicatorColumns() const {
    QStringList names;
    for (const TDefinitionColumn& c : Columns)
      if (c.Class.isEmpty()) names << c.Indicator;
    return names;
  }
  // The merges of the title rows as the view makes them.  Entries the view
  // drops (naming no column) are reported in Faults, and so is a block that
  // joins no two cells or reaches past the title rows.
  std::vector<TBlock> Blocks(QStringList& faults) const {
    std::vector<TBlock> blocks;
    for (const TMergeRect& m : TitleMerges(&faults)) {
      const TBlock block{m.FirstCol, m.FirstRow, m.LastCol, m.LastRow};
      if (block.C2 < block.C1 || block.R2 < block.R1 || block.R2 >= int(TitleRows.size()) ||
          (block.C1 == block.C2 && block.R1 == block.R2)) {
        faults << QStringLiteral("block (%1, %2)-(%3, %4)").arg(block.C1).arg(block.R1).arg(block.C2).arg(block.R2);
        continue;
      }
      blocks.push_back(block);
    }
    return blocks;
  }
  QString HeaderText(int row, int column) const { return TitleRows[row].Attribute(qPrintable(Columns[column].Name)); }

  const QString& MainColumn;
  const bool &FixColRead, &FixRowRead;
  const int &FixCol, &FixRow;
};

struct TShippedForm {
  const TProcessItem* Process;
  const TFormItem* Item;
  std::string Label() const { return (Process->Id + " " + Item->Name).toStdString(); }
};

// The catalogue, the class documents and every form of every process.
class FormDefinitions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Catalogue = new TProcessManager;
    Catalogue->LoadFromXml(LoadTextResource("RC_PROCESS"));
  }
  static void TearDownTestSuite() {
    delete Catalogue;
    Catalogue = nullptr;
  }
  static std::vector<TShippedForm> Forms() {
    std::vector<TShippedForm> forms;
    for (const auto& process : Catalogue->Items)
      for (const auto& item : process->Forms) forms.push_back({process.get(), item.get()});
    return forms;
  }
  static std::unique_ptr<TDefinition> Load(const TFormItem& item) {
    return std::make_unique<TDefinition>(LoadTextResource(ResourceNameOf(item.FileName)));
  }
  static TProcessManager* Catalogue;
};
TProcessManager* FormDefinitions::Catalogue = nullptr;

const QRegularExpression& IndicatorReference() {
  static const QRegularExpression reference(R"(ind_(sd_)?talvo_[0-9.]+)");
  return reference;
}

}  // namespace

TEST_F(FormDefinitions, EveryFormItemHasItsDefinitionResource) {
  const std::vector<TShippedForm> forms = Forms();
  ASSERT_EQ(forms.size(), 41u);
  for (const TShippedForm& form : forms) {
    const QString resource = ResourceNameOf(form.Item->FileName);
    ASSERT_TRUE(HasTextResource(resource)) << form.Label() << " " << resource.toStdString();
    std::unique_ptr<TDefinition> def;
    ASSERT_NO_THROW(def = Load(*form.Item)) << form.Label();
    EXPECT_EQ(def->RootName, "root") << form.Label();
    EXPECT_EQ(def->Type, form.Item->Kind == "objlist" ? "objs" : "mobjs") << form.Label();
    EXPECT_EQ(def->FormId, form.Item->Name) << form.Label();
    EXPECT_TRUE(def->TitleAfterColumns) << form.Label() << ": title rows refer to columns defined before them";
    ASSERT_TRUE(def->FixColRead && def->FixRowRead) << form.Label();
    EXPECT_EQ(def->FixRow, int(def->TitleRows.size()) - 1) << form.Label();
    EXPECT_GE(def->FixCol, -1);
    EXPECT_LT(def->FixCol, int(def->Columns.size())) << form.Label();
    EXPECT_GE(def->ColumnOf(def->MainColumn), 0) << form.Label();
  }
}

// Every column binds something the process defines: a pupil attribute shown
// by name, or an indicator of its class document.
TEST_F(FormDefinitions, ColumnsNameWhatTheProcessDefines) {
  std::map<QString, std::unique_ptr<TProcessDocument>> documents;
  for (const TShippedForm& form : Forms()) {
    auto& doc = documents[form.Process->Id];
    if (!doc) doc = std::make_unique<TProcessDocument>(form.Process->Classes);
    const auto def = Load(*form.Item);
    QSet<QString> names;
    for (const TDefinitionColumn& c : def->Columns) {
      const std::string where = form.Label() + " column " + c.Name.toStdString();
      EXPECT_FALSE(c.Name.isEmpty()) << where;
      EXPECT_FALSE(names.contains(c.Name)) << where << " twice";
      names << c.Name;
      if (form.Item->Kind != "objlist") continue;
      if (!c.Class.isEmpty()) {
        const TMClass* metaClass = doc->Objects.FindClass(c.Class);
        ASSERT_NE(metaClass, nullptr) << where;
        EXPECT_NE(metaClass->FieldDefinition(c.Attr), nullptr) << where;
        EXPECT_EQ(c.Name, c.Attr) << where << ": a pupil row shows the attribute named like the column";
      } else {
        EXPECT_TRUE(doc->Defines(c.Indicator)) << where << " names " << c.Indicator.toStdString();
      }
    }
    if (form.Item->Kind == "objlist") {
      // rows sort by the first column, the third draws the tree and is 200 wide
      ASSERT_GE(def->Columns.size(), 4u) << form.Label();
      EXPECT_EQ(def->Columns[0].Attr, "idx") << form.Label();
      EXPECT_EQ(def->Columns[2].Attr, "caption") << form.Label();
      EXPECT_EQ(def->MainColumn, "caption") << form.Label();
      EXPECT_FALSE(def->IndicatorColumns().isEmpty()) << form.Label();
    }
  }
}

// Every indicator of a process is entered on exactly one of its forms.
TEST_F(FormDefinitions, EachIndicatorOnExactlyOneForm) {
  for (const auto& process : Catalogue->Items) {
    TProcessDocument doc(process->Classes);
    std::map<QString, QStringList> formsOf;
    for (const auto& item : process->Forms) {
      const auto def = Load(*item);
      QStringList shown = def->IndicatorColumns();
      for (const TXmlElement& row : def->Questions) shown << row.Attribute("indicator");
      for (const QString& name : shown) formsOf[name] << item->Name;
    }
    for (const QString& name : doc.Indicators)
      EXPECT_EQ(formsOf[name].size(), 1) << process->Id.toStdString() << " " << name.toStdString() << " on "
                                         << formsOf[name].join(',').toStdString();
  }
}

TEST_F(FormDefinitions, HeaderBlocksCoverEveryHeaderCellOnce) {
  for (const TShippedForm& form : Forms()) {
    const auto def = Load(*form.Item);
    for (const TXmlElement& row : def->TitleRows)
      EXPECT_TRUE(row.Children("row").empty()) << form.Label() << ": no nested title rows";
    QStringList faults;
    const std::vector<TBlock> blocks = def->Blocks(faults);
    EXPECT_TRUE(faults.isEmpty()) << form.Label() << ": " << faults.join(" | ").toStdString();
    const int rows = int(def->TitleRows.size()), columns = int(def->Columns.size());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const std::string cell =
            form.Label() + " header (" + std::to_string(r) + ", " + def->Columns[c].Name.toStdString() + ")";
        std::vector<const TBlock*> covering;
        for (const TBlock& b : blocks)
          if (b.Contains(c, r)) covering.push_back(&b);
        ASSERT_LE(covering.size(), 1u) << cell << " lies in two merged blocks";
        const bool hidden = !covering.empty() && (covering[0]->C1 != c || covering[0]->R1 != r);
        // a visible header cell says what its column holds; text under a merge would never show
        EXPECT_EQ(def->HeaderText(r, c).isEmpty(), hidden) << cell;
      }
  }
}

TEST_F(FormDefinitions, TitleRowsNameOnlyColumns) {
  for (const TShippedForm& form : Forms()) {
    const auto def = Load(*form.Item);
    ASSERT_FALSE(def->TitleRows.empty()) << form.Label();
    // the reader has no list of attributes, so check through the document text
    const QString text = LoadTextResourceString(ResourceNameOf(form.Item->FileName));
    static const QRegularExpression rowElement(R"(<row\s[^>]*>)");
    static const QRegularExpression attribute(R"(([\w.]+)=")", QRegularExpression::UseUnicodePropertiesOption);
    const int titleEnd = text.indexOf("</title>");
    ASSERT_GT(titleEnd, 0) << form.Label();
    auto rows = rowElement.globalMatch(text.left(titleEnd));
    int seen = 0;
    while (rows.hasNext()) {
      ++seen;
      auto attributes = attribute.globalMatch(rows.next().captured(0));
      while (attributes.hasNext()) {
        const QString name = attributes.next().captured(1);
        if (name == "rowspan" || name == "mergecols") continue;
        EXPECT_GE(def->ColumnOf(name), 0) << form.Label() << ": title row names " << name.toStdString();
      }
    }
    EXPECT_EQ(seen, int(def->TitleRows.size())) << form.Label();
  }
}

// The pupil forms have two header rows; the pupil's number, code and name
// span both, the mathematics tasks stand under their level.
TEST_F(FormDefinitions, MathematicsHeaderOfTheFirstGrade) {
  const auto def = Load(*Catalogue->FindById("p_id1")->FindForm("talv_02"));
  ASSERT_EQ(def->TitleRows.size(), 2u);
  QStringList faults;
  const std::vector<TBlock> blocks = def->Blocks(faults);
  const auto blockAt = [&](const char* column, int row) -> const TBlock* {
    for (const TBlock& b : blocks)
      if (b.C1 == def->ColumnOf(column) && b.R1 == row) return &b;
    return nullptr;
  };
  const struct {
    const char* first;
    const char* last;
    int rows;
    const char* text;
  } cases[] = {
      {"idx", "idx", 2, "№"},
      {"caption", "caption", 2, "Фамилия, имя"},
      {"ind_talvo_2.1.", "ind_talvo_2.1.", 2, "Вариант"},
      {"ind_talvo_2.2.1.", "ind_talvo_2.2.6.", 1, "Базовый уровень"},
      {"ind_talvo_2.2.7.", "ind_talvo_2.2.9.", 1, "Повышенный уровень"},
      {"ind_talvo_2.3.1.", "ind_talvo_2.3.6.", 1, "Результаты (максимальный балл - 14)"},
  };
  for (const auto& c : cases) {
    const TBlock* block = blockAt(c.first, 0);
    ASSERT_NE(block, nullptr) << c.first;
    EXPECT_EQ(block->C2, def->ColumnOf(c.last)) << c.first;
    EXPECT_EQ(block->R2, c.rows - 1) << c.first;
    EXPECT_EQ(def->HeaderText(0, block->C1), U(c.text)) << c.first;
  }
  EXPECT_EQ(def->HeaderText(1, def->ColumnOf("ind_talvo_2.2.3.")), "3");
  EXPECT_EQ(def->HeaderText(1, def->ColumnOf("ind_talvo_2.3.4.")), U("Группа"));
}

// Work forms: a variant column (final diagnostics), the tasks, then the
// derived scores, which are locked and find every indicator their formula
// names in the same row.
TEST_F(FormDefinitions, WorkFormsAndTheirDerivedScores) {
  const struct {
    const char* process;
    const char* form;
    const char* variant;  // empty: the work has no variants
    const char* prefix;
    int tasks;
    int scores;
  } cases[] = {
      {"p_id1", "talv_02", "ind_talvo_2.1.", "ind_talvo_2.", 10, 6},
      {"p_id1", "talv_03", "ind_talvo_3.1.", "ind_talvo_3.", 9, 3},
      {"p_id1", "talv_04", "ind_talvo_4.1.", "ind_talvo_4.", 7, 3},
      {"p_id2", "talv_02", "ind_talvo_2.1.", "ind_talvo_2.", 11, 6},
      {"p_id2", "talv_10", "ind_talvo_10.1.", "ind_talvo_10.", 6, 3},
      {"p_id3", "talv_10", "ind_talvo_10.1.", "ind_talvo_10.", 6, 3},
      {"p_sd1", "talv_sd_02", "", "ind_sd_talvo_2.", 5, 3},
      {"p_sd1", "talv_sd_05", "", "ind_sd_talvo_5.", 10, 3},
      {"p_sd1", "talv_sd_07", "", "ind_sd_talvo_10.", 8, 3},
  };
  for (const auto& c : cases) {
    const TProcessItem* process = Catalogue->FindById(c.process);
    const auto def = Load(*process->FindForm(c.form));
    const QString prefix = c.prefix;
    QStringList expected;
    if (*c.variant) expected << c.variant;
    expected += Range(prefix + "2.", 1, c.tasks) + Range(prefix + "3.", 1, c.scores);
    EXPECT_EQ(def->IndicatorColumns(), expected) << c.process << " " << c.form;
  }

  for (const auto& process : Catalogue->Items) {
    TProcessDocument doc(process->Classes);
    for (const auto& item : process->Forms) {
      const auto def = Load(*item);
      for (const TDefinitionColumn& column : def->Columns) {
        const QString formula = doc.Calcs.FormulaOf(column.Indicator);
        if (column.Indicator.isEmpty() || formula.isEmpty()) continue;
        const std::string where = (process->Id + " " + item->Name + " " + column.Indicator).toStdString();
        EXPECT_TRUE(column.Locked) << where << ": a derived score is computed, not typed";
        auto names = IndicatorReference().globalMatch(formula);
        while (names.hasNext()) {
          const QString name = names.next().captured(0);
          EXPECT_GE(def->ColumnOf(name), 0) << where << " needs " << name.toStdString();
        }
      }
    }
  }
}

// The class list carries every "work done" summary, and all the indicators a
// summary watches are on one form.  The summary follows the works, and stays
// editable for marking a pupil who took no part ("0").
TEST_F(FormDefinitions, ClassListAndItsSummaries) {
  for (const auto& process : Catalogue->Items) {
    TProcessDocument doc(process->Classes);
    const auto list = Load(*process->FindForm("talv_01"));
    QStringList attributes;
    for (const TDefinitionColumn& c : list->Columns)
      if (!c.Class.isEmpty()) {
        attributes << c.Attr;
        EXPECT_FALSE(c.Locked) << "pupil data are edited in the class list: " << c.Attr.toStdString();
      }
    EXPECT_EQ(attributes, QStringList({"idx", "code", "caption", "sex", "month_of_birth", "year_of_birth"}));
    std::map<QString, QString> formOf;
    for (const auto& item : process->Forms)
      for (const QString& name : Load(*item)->IndicatorColumns()) formOf[name] = item->Name;
    ASSERT_FALSE(doc.Calcs.Depends.empty());
    for (const auto& [summary, members] : doc.Calcs.Depends) {
      const int column = list->ColumnOf(summary);
      ASSERT_GE(column, 0) << summary.toStdString();
      EXPECT_FALSE(list->Columns[column].Locked) << summary.toStdString();
      QSet<QString> forms;
      for (const QString& member : members) forms << formOf[member];
      EXPECT_EQ(forms.size(), 1) << summary.toStdString();
      EXPECT_FALSE(forms.contains("talv_01")) << summary.toStdString();
    }
  }
  const auto list = Load(*Catalogue->FindById("p_id1")->FindForm("talv_01"));
  EXPECT_EQ(list->IndicatorColumns(), Range("ind_talvo_1.", 1, 10));
}

// A form edited through an input card shows exactly the card's indicators,
// in the card's order.
TEST_F(FormDefinitions, CardFormsShowTheCardsIndicators) {
  const QStringList card1 = Range("ind_talvo_7.", 1, 17) + Range("ind_talvo_7.18.", 1, 30);
  const QStringList card23 = Range("ind_talvo_7.", 1, 17) + Range("ind_talvo_7.18.", 1, 31);
  QStringList startCard = {"ind_talvo_7.1.", "ind_talvo_7.2.", "ind_talvo_7.3.", "ind_talvo_7.4.", "ind_talvo_7.10."};
  startCard += Range("ind_talvo_7.18.", 1, 23) + Range("ind_talvo_7.18.", 25, 26);
  startCard += QStringList{"ind_sd_talvo_7.6.1.", "ind_sd_talvo_7.6.2.", "ind_sd_talvo_7.6.3.",
                           "ind_sd_talvo_7.6.5.", "ind_sd_talvo_7.6.6.", "ind_sd_talvo_7.6.31."};
  QStringList startParents = {"ind_talvo_8.20.", "ind_talvo_8.1."};
  startParents += Range("ind_talvo_8.4.", 1, 7) + Range("ind_talvo_8.13.", 1, 10);
  startParents += QStringList{"ind_talvo_8.14.1.", "ind_talvo_8.14.3.", "ind_talvo_8.14.4."} +
                  Range("ind_talvo_8.14.", 6, 17) + Range("ind_talvo_8.18.", 1, 7) + Range("ind_talvo_8.16.", 1, 2) +
                  Range("ind_talvo_8.21.", 1, 2);

  // the exact list where the card fixes it; otherwise (parent questionnaires:
  // only count and ends are fixed) the document's order of the card's prefix
  const struct {
    const char* key;
    QStringList exact;
    const char* prefix;
    int count;
    const char* first;
    const char* last;
  } cards[] = {
      {"id1_1st", card1, "", 47, "", ""},
      {"id2_2st", card23, "", 48, "", ""},
      {"id3_3st", card23, "", 48, "", ""},
      {"sd_1st", startCard, "", 36, "", ""},
      {"id1_selfy", Range("ind_talvo_6.", 1, 12), "", 12, "", ""},
      {"id2_2st_a", Range("ind_talvo_11.", 1, 21), "", 21, "", ""},
      {"id3_3st_a", Range("ind_talvo_11.", 1, 21), "", 21, "", ""},
      {"id1_parents", {}, "ind_talvo_8.", 84, "ind_talvo_8.1.", "ind_talvo_8.21.2."},
      {"id2_parents", {}, "ind_talvo_8.", 89, "ind_talvo_8.1.1.", "ind_talvo_8.24.1."},
      {"id3_parents", {}, "ind_talvo_8.", 95, "ind_talvo_8.1.1.", "ind_talvo_8.24.1."},
      {"sd_parents", {}, "", 111, "ind_talvo_8.20.", "ind_sd_talvo_8.28."},
  };
  QSet<QString> keysSeen;
  for (const TShippedForm& form : Forms()) {
    if (form.Item->InputForm.isEmpty()) continue;
    const auto card =
        std::find_if(std::begin(cards), std::end(cards), [&](const auto& c) { return form.Item->InputForm == c.key; });
    ASSERT_NE(card, std::end(cards)) << form.Label();
    keysSeen << card->key;
    const QStringList columns = Load(*form.Item)->IndicatorColumns();
    EXPECT_EQ(columns.size(), card->count) << form.Label();
    if (!card->exact.isEmpty()) {
      EXPECT_EQ(columns, card->exact) << form.Label();
      continue;
    }
    EXPECT_EQ(columns.first(), card->first) << form.Label();
    EXPECT_EQ(columns.last(), card->last) << form.Label();
    TProcessDocument doc(form.Process->Classes);
    if (*card->prefix) {
      EXPECT_EQ(columns, doc.NamesStartingWith(card->prefix)) << form.Label();
    } else {  // the start questionnaire: the shared questions first, then its own
      const QStringList own = doc.NamesStartingWith("ind_sd_talvo_8.");
      EXPECT_EQ(own.size(), 66);
      EXPECT_EQ(columns, startParents + own) << form.Label();
    }
  }
  EXPECT_EQ(keysSeen.size(), int(std::size(cards)));
}

// The teacher questionnaire: a question column and a value column, one row
// per class-level indicator of the process, in document order.
TEST_F(FormDefinitions, TeacherQuestionnaireRows) {
  for (const auto& process : Catalogue->Items) {
    TProcessDocument doc(process->Classes);
    const TFormItem* item = process->FindForm("talv_09");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, "multiobjs");
    const auto def = Load(*item);
    ASSERT_EQ(def->Columns.size(), 2u);
    EXPECT_EQ(def->Columns[0].Name, "caption");
    EXPECT_TRUE(def->Columns[0].Locked);
    EXPECT_EQ(def->Columns[1].Name, "indv");
    EXPECT_TRUE(def->Columns[0].Indicator.isEmpty() && def->Columns[1].Indicator.isEmpty());
    EXPECT_EQ(def->TitleRows.size(), 1u);
    EXPECT_EQ(def->FixCol, -1);
    QStringList indicators;
    for (const TXmlElement& row : def->Questions) {
      indicators << row.Attribute("indicator");
      EXPECT_FALSE(row.Attribute("caption").isEmpty()) << row.Attribute("indicator").toStdString();
      EXPECT_EQ(row.Attribute("object"), "mainobject");
    }
    EXPECT_EQ(indicators, doc.NamesStartingWith("ind_talvo_9.") + doc.NamesStartingWith("ind_sd_talvo_9."))
        << process->Id.toStdString();
    const int pupils = int(indicators.indexOf("ind_talvo_9.3."));
    ASSERT_GE(pupils, 0) << process->Id.toStdString();
    EXPECT_EQ(def->Questions[pupils].Attribute("caption"), U("Число учащихся в классе"));
  }
}
