#pragma once
#include <QFrame>
#include <QString>

#include "forms/uCardQuestions.h"
#include "forms/uFormValue.h"

class QLabel;
class TRadioGroup;

// A scale question: a text above, a radio group of scale items, a text below.
// While the radio group has the focus both texts take the editable-cell
// colour.  The last item always means "no answer".
class TRadioSelectorFrameBase : public QFrame {
 public:
  void Setup(const QString& topText, const QString& bottomText);
  TFormValue GetValue() const;
  void SetValue(const TFormValue& value);
  // Clears the selection, then selects "no answer".
  void Reset();

  QLabel* lTop = nullptr;
  QLabel* lBottom = nullptr;
  TRadioGroup* radio = nullptr;

 protected:
  TRadioSelectorFrameBase(QWidget* parent, TCoding coding, const QStringList& items, int columns);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QFrame* pnTop = nullptr;
  QFrame* pnBottom = nullptr;
  int WordWidth = 0;  // a narrow frame fits its texts' words into this width

 private:
  void Highlight(bool on);
  void WatchButtons();

  TCoding Coding;
  QStringList ItemTexts;
  int Columns;
};

// Vertical scale: "1" (top) ... "11", "Нет ответа"; values 1..11.
class TRadioSelectorFrame : public TRadioSelectorFrameBase {
 public:
  explicit TRadioSelectorFrame(QWidget* parent = nullptr);
};

// Horizontal scale: "1", "2", "3 - нет ответа" in three columns; values 0, 1.
class TRadioSelectorFrameH : public TRadioSelectorFrameBase {
 public:
  explicit TRadioSelectorFrameH(QWidget* parent = nullptr);
};
