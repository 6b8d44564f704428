#include "forms/uFormColumn.h"

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uErrors.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

namespace {
int AlignmentOf(const QString& Text) {
  if (Text == QLatin1StringView("right")) return 1;
  if (Text == QLatin1StringView("center")) return 2;
  return 0;
}

// The object words a definition read without a view can resolve.
QString ResolveWithoutView(const QString& Word) {
  if (Word == QLatin1StringView("mainobject") && App().CurrentSchool) return App().CurrentSchool->Name;
  return Word;
}
}  // namespace

int DefinitionInt(const QString& Text, int Fallback) {
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : Fallback;
}

TFormColumn ReadFormColumn(const TXmlElement& Element, const std::function<QString(const QString&)>& ResolveWord) {
  TObjsManager* objects = App().ObjsManager;
  TFormColumn column;
  column.Name = Element.Attribute("name");
  column.Caption = Element.Attribute("caption");
  column.Width = DefinitionInt(Element.Attribute("width"), 0);
  if (Element.HasAttribute("class")) {
    TMClass* metaClass = objects ? objects->FindClass(Element.Attribute("class")) : nullptr;
    if (metaClass) column.AttrDef = metaClass->FieldDefinition(Element.Attribute("attr"));
  } else {
    const QString indicator = Element.Attribute("indicator");
    if (!indicator.isEmpty() && objects) {
      TDObject* object = objects->FindObjectByName(indicator);
      if (object && object->MetaClass->ClassName == QLatin1StringView("objects.Indicator")) column.Indicator = object;
    }
    const QString objectWord = Element.Attribute("object");
    if (!objectWord.isEmpty() && objects) column.Object = objects->FindObjectByName(ResolveWord(objectWord));
    const QString dataKind = Element.Attribute("datakind");
    if (!dataKind.isEmpty()) {
      bool ok = false;
      const int code = dataKind.toInt(&ok);
      if (!ok) throw EAppError(QStringLiteral("'%1' is not a valid integer value").arg(dataKind));
      if (App().RBManager)
        if (TRBook* book = App().RBManager->FindBook(QStringLiteral("datakind")))
          column.DataKind = book->ItemByCode(code);
    }
    const QString period = Element.Attribute("period");
    if (!period.isEmpty() && App().Store && App().Store->Periods)
      column.Period = App().Store->Periods->FindById(period);
  }
  column.Locked = !Element.Attribute("locked").isEmpty();
  column.ShowCodes = !Element.Attribute("showrbcodes").isEmpty();
  column.Alignment = AlignmentOf(Element.Attribute("align"));
  return column;
}

TFormDefinition TFormDefinition::Read(const QString& Text) {
  std::unique_ptr<TXmlDocument> doc;
  try {
    doc = TXmlDocument::Parse(Win1251Encode(Text));
  } catch (const EXmlError& e) {
    throw EAppError(QString::fromUtf8(e.what()));
  }
  TFormDefinition definition;
  TObjsManager* objects = App().ObjsManager;
  for (const TXmlElement& child : doc->Root().Children()) {
    if (child.Name() == QLatin1StringView("columns")) {
      for (const TXmlElement& element : child.Children("column"))
        definition.Columns.push_back(ReadFormColumn(element, ResolveWithoutView));
    } else if (child.Name() == QLatin1StringView("rows")) {
      // Rows of questions, each with its indicator (a pupil form's rows name a group instead).
      for (const TXmlElement& row : child.Children("row")) {
        definition.HasQuestionRows = true;
        if (TDObject* indicator = objects ? objects->FindObjectByName(row.Attribute("indicator")) : nullptr)
          definition.Questions.push_back(indicator);
      }
    }
  }
  return definition;
}
