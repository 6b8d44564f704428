#pragma once
#include <QString>
#include <QWidget>

// A form view as the results page and the exchange page see it: it is
// initialised once with its definition, loads and saves its values, and
// produces the values query and the form's exchange package.  Every
// operation does nothing here.
class TViewFormFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TViewFormFrame(QWidget* Parent = nullptr);
  ~TViewFormFrame() override;

  virtual void Initialize() {}
  virtual void LoadDefinition(const QString& /*Text*/) {}
  virtual void ExportToExcel() {}
  // The form's exchange package (windows-1251 XML text); empty when none.
  virtual QString BuildDataPackage() { return QString(); }
  // The query the store answers with the form's stored values.
  virtual QString BuildValuesQuery() { return QString(); }
  virtual bool IsModified() { return false; }
  virtual void Save() {}
  virtual void LoadValues() {}
};
