#pragma once
#include <QGroupBox>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;

// A radio group: a titled box of radio items in columns, where "nothing
// selected" is a state of its own (an unanswered question).
class TRadioGroup : public QGroupBox {
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  // Re-creates the items, which clears the selection.  A cell width other
  // than 0 lays the buttons out without texts in cells of that width (a row
  // under column headings); the item texts then become the buttons' tool tips.
  void SetItems(const QStringList& items, int columns, int cellWidth = 0);
  const QStringList& Items() const { return ItemTexts; }
  int Count() const { return int(ItemTexts.size()); }

  int ItemIndex() const;         // -1: nothing selected
  void SetItemIndex(int index);  // out of range: nothing selected
  QRadioButton* Button(int index) const;

  std::function<void(int index)> OnClick;  // the operator picked an item

 private:
  QStringList ItemTexts;
  QButtonGroup* Group;
  QGridLayout* Grid;
  std::vector<QRadioButton*> Buttons;
};

// A number field: an edit with up-down buttons.  Its position is the integer
// the edit shows, -1 when the edit is empty (or holds no integer); the
// buttons step within the range, from its minimum when there is no integer.
class TNumberField : public QWidget {
 public:
  TNumberField(const QString& editName, int min, int max, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return Editor; }
  int Minimum() const { return Min; }
  int Maximum() const { return Max; }

  int Position() const;            // -1 for an empty edit or a text that is not an integer
  void SetPosition(int position);  // -1 empties the edit
  // The text is empty or an integer within the range.
  bool HasValidText() const;

 private:
  void Step(int delta);

  QLineEdit* Editor;
  QToolButton* Up;
  QToolButton* Down;
  int Min;
  int Max;
};
