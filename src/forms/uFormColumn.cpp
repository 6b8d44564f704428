/*
 * Turns the XML of a form definition into columns and question rows bound to catalogue objects.
 * ReadFormColumn takes the raw attributes from ReadDefinitionColumn and looks each named thing up
 * through the application's managers, leaving a pointer null when a manager or the target is
 * missing. TResolvedDefinition::Read parses the whole text and resolves object words without a
 * view, so only "mainobject" is turned into a name there.
 */
#include "forms/uFormColumn.h"

#include "forms/uFormDefinition.h"

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uErrors.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

namespace {
// The object words a definition read without a view can resolve.
QString ResolveWithoutView(const QString& Word) {
  // Resolves to the current school's name only when a school is set; any other word is returned
  // unchanged and used as an object name.
  if (Word == QLatin1StringView("mainobject") && App().CurrentSchool) return App().CurrentSchool->Name;
  return Word;
}
}  // namespace

// Leading and trailing spaces are ignored: " 12 " gives 12, while "abc" or an empty text gives
// Fallback.
int DefinitionInt(const QString& Text, int Fallback) {
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : Fallback;
}

TFormColumn ReadFormColumn(const TXmlElement& Element, const std::function<QString(const QString&)>& ResolveWord) {
  const TDefinitionColumn read = ReadDefinitionColumn(Element);
  TObjsManager* objects = App().ObjsManager;
  TFormColumn column;
  column.Name = read.Name;
  column.Caption = read.Caption;
  column.Width = read.Width;
  // A "class" attribute makes an attribute column, and the indicator, object, data kind and period
  // attributes are then not read at all.
  if (Element.HasAttribute("class")) {
    TMClass* metaClass = objects ? objects->FindClass(read.Class) : nullptr;
    if (metaClass) column.AttrDef = metaClass->FieldDefinition(read.Attr);
  } else {
    if (!read.Indicator.isEmpty() && objects) {
      TDObject* object = objects->FindObjectByName(read.Indicator);
      // An object of any other class is ignored, leaving Indicator null.
      if (object && object->MetaClass->ClassName == QLatin1StringView("objects.Indicator")) column.Indicator = object;
    }
    // The word is resolved before lookup, so "mainobject" finds the school object.
    if (!read.Object.isEmpty() && objects) column.Object = objects->FindObjectByName(ResolveWord(read.Object));
    if (!read.DataKind.isEmpty()) {
      bool ok = false;
      // A data kind of "3" picks item 3 of the "datakind" book; text such as "x" raises an error,
      // and a missing manager or book leaves DataKind null.
      const int code = read.DataKind.toInt(&ok);
      if (!ok)
        throw EAppError(
            QStringLiteral("'%1' is not a valid integer value").arg(read.DataKind),
            TForOperator{
                QStringLiteral("В описании формы вид данных \"%1\" не является целым числом").arg(read.DataKind)});
      if (App().RBManager)
        if (TRBook* book = App().RBManager->FindBook(QStringLiteral("datakind")))
          column.DataKind = book->ItemByCode(code);
    }
    if (!read.Period.isEmpty() && App().Store && App().Store->Periods)
      column.Period = App().Store->Periods->FindById(read.Period);
  }
  column.Locked = read.Locked;
  column.ShowCodes = read.ShowCodes;
  column.Alignment = read.Alignment;
  return column;
}

TResolvedDefinition TResolvedDefinition::Read(const QString& Text) {
  std::unique_ptr<TXmlDocument> doc;
  try {
    // The text is encoded to Windows-1251 bytes before parsing; a parse failure becomes an
    // application error carrying the parser's operator message.
    doc = TXmlDocument::Parse(Win1251Encode(Text));
  } catch (const EXmlError& e) {
    throw EAppError(ErrorText(e), TForOperator{e.OperatorMessage()});
  }
  TResolvedDefinition definition;
  TObjsManager* objects = App().ObjsManager;
  for (const TXmlElement& child : doc->Root().Children()) {
    if (child.Name() == QLatin1StringView("columns")) {
      for (const TXmlElement& element : child.Children("column"))
        definition.Columns.push_back(ReadFormColumn(element, ResolveWithoutView));
    } else if (child.Name() == QLatin1StringView("rows")) {
      // Rows of questions, each with its indicator (a pupil form's rows name a group instead).
      for (const TXmlElement& row : child.Children("row")) {
        // The flag is set for every row, even when its indicator is not found, so a form whose
        // rows name groups counts as having rows while Questions can stay empty.
        definition.HasQuestionRows = true;
        if (TDObject* indicator = objects ? objects->FindObjectByName(row.Attribute("indicator")) : nullptr)
          definition.Questions.push_back(indicator);
      }
    }
  }
  return definition;
}
