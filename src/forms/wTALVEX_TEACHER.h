#pragma once
#include "forms/wTALVEX_QBASE.h"

// The view of a form whose values belong to the class rather than to its
// pupils (the teacher questionnaire): one row per question of the
// definition's "rows" element, the question text in the first column and its
// value cell in the second.  Loading, saving, range checks and the package
// are those of the question-base form.
class TTALVEX_TEACHER : public TTALVEX_QBASE {
  Q_OBJECT

 public:
  explicit TTALVEX_TEACHER(TFormItem* AFormItem, QWidget* Parent = nullptr);

  // Initialize reads the form item's definition through LoadDefinition.
  void LoadDefinition(const QString& Text) override;
  void Reload(bool Force) override;
  // The rows are questions, not pupils: a change of the class's pupils
  // changes nothing here.
  void CheckMembers() override {}

  // The question rows, in definition order.
  std::vector<PVirtualAxisItem> QuestionRows;

 private:
  void ReadQuestionRows(const TXmlElement& Rows);
};
