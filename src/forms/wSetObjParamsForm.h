#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "forms/uCardQuestions.h"
#include "forms/uFormValue.h"

class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TNumberField;
class TRadioGroup;
class TRadioSelectorFrameBase;

// The base of every input card: a modal dialog with the pupil's name line and
// "   Отмена" on top, the questions in a scrolling main area and "   Принять"
// below.  It maps indicator names to answer controls and converts between the
// controls and indicator values.  Enter accepts and Escape cancels, whichever
// control has the focus.
class TSetParamsForm : public QDialog {
 public:
  explicit TSetParamsForm(QWidget* parent = nullptr);
  ~TSetParamsForm() override;

  virtual TFormValue GetValue(const QString& indicator) const;
  virtual void SetValue(const QString& indicator, const TFormValue& value);
  virtual void ResetControls();
  virtual void SetPupilCaption(const QString& text);
  // What "   Принять" takes over for an indicator: what its control reads
  // once the operator changed it, otherwise the value it was given, also one
  // the control cannot show (25.5 in a whole-number field, a code without an
  // item).  Only the check boxes of a card the operator changed read 0 or 1
  // as they stand: a filled-in questionnaire answers every box.
  TFormValue AcceptedValue(const QString& indicator) const;
  // Creates the control map; a card then registers its questions.
  virtual void Initialize();

  // The indicators that have a control, in registration order.
  const QStringList& Indicators() const { return Order; }
  // The answer control of an indicator (the frame of a scale question).
  QWidget* Control(const QString& indicator) const;
  // How an indicator's control reads and shows values (Plain when it has none).
  TCoding Coding(const QString& indicator) const;
  // The frames of the scale questions, in registration order.
  const std::vector<TRadioSelectorFrameBase*>& Frames() const { return ScaleFrames; }

  QFrame* pnTop = nullptr;
  QLabel* lbPupil = nullptr;
  QPushButton* btCancel = nullptr;
  QScrollArea* sbMain = nullptr;
  QWidget* pnMain = nullptr;
  QPushButton* btOk = nullptr;

 protected:
  // Builds the table's questions in the main area and registers their controls.
  void BuildQuestions(const TCardTable& table);
  void AddCheckLimit(const TCheckLimit& limit);
  // Checks a number field's text; on a bad one shows the range message and
  // keeps the focus in it.  True when the text may stay.
  bool CheckNumberField(TNumberField* field);

  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TEntry {
    TCardQuestion Question;
    TRadioGroup* Radio = nullptr;
    QCheckBox* Box = nullptr;
    TNumberField* Field = nullptr;
    TRadioSelectorFrameBase* Frame = nullptr;
    QWidget* Widget = nullptr;
  };

  void Register(const TCardQuestion& question, TEntry entry);
  QWidget* BuildNumber(const TCardQuestion& q, TEntry& entry);
  QWidget* BuildRadio(const TCardQuestion& q, TEntry& entry);
  QWidget* BuildMatrixHeading(const TCardQuestion& q);
  QWidget* BuildMatrixRow(const TCardQuestion& q, TEntry& entry);
  QWidget* BuildScale(const TCardQuestion& q, TEntry& entry);
  TCoding CodingFor(const TCardQuestion& q) const;
  bool HandleKey(QObject* watched, QEvent* event);
  void BoxClicked(QCheckBox* box);
  void ApplyDisableLimits();
  int TickedCount(const TCheckLimit& limit) const;
  QCheckBox* BoxNamed(const QString& name) const;

  // A value given to a control, with what the control read and showed then.
  struct TShown {
    TFormValue Given;
    TFormValue Reading;
    QString Text;  // a number field's text
  };
  bool Untouched(const QString& indicator) const;
  bool AnyTouched() const;
  QString FieldText(const QString& indicator) const;
  bool IsUntouchedField(const TNumberField* field) const;

  std::map<QString, TShown> ShownValues;
  bool Initialized = false;
  bool Built = false;
  std::map<QString, TEntry> ControlMap;
  QStringList Order;
  std::vector<TRadioSelectorFrameBase*> ScaleFrames;
  std::vector<TNumberField*> NumberFields;
  std::vector<TCheckLimit> Limits;
  QVBoxLayout* MainLayout = nullptr;
  QBoxLayout* ScaleRow = nullptr;  // where vertical scales line up side by side
  bool Checking = false;           // a range message is up
};
