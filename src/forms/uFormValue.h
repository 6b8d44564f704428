#pragma once
#include <QString>

// A value as the form views and input cards hold it: never set (absent),
// cleared (null), a number (for coded values the integer code), or the digit
// text of a set of codes while it is being edited.
class TFormValue {
 public:
  enum class TState { Absent, Cleared, Number, Text };

  TFormValue() = default;
  static TFormValue Absent() { return TFormValue(); }
  static TFormValue Cleared() { return TFormValue(TState::Cleared, 0, QString()); }
  static TFormValue Number(double number) { return TFormValue(TState::Number, number, QString()); }
  static TFormValue Text(const QString& digits) { return TFormValue(TState::Text, 0, digits); }

  TState State() const { return State_; }
  bool IsAbsent() const { return State_ == TState::Absent; }
  bool IsCleared() const { return State_ == TState::Cleared; }
  // Absent or cleared: nothing to show, nothing to send.
  bool IsEmpty() const { return IsAbsent() || IsCleared(); }
  bool IsNumber() const { return State_ == TState::Number; }
  bool IsText() const { return State_ == TState::Text; }

  // The number; a set's digit text reads as its decimal number; empty gives 0.
  double AsNumber() const { return State_ == TState::Text ? Digits_.toDouble() : Number_; }
  const QString& AsText() const { return Digits_; }

  // Same state and, for numbers and texts, the same number.
  bool operator==(const TFormValue& other) const {
    if (IsEmpty() || other.IsEmpty()) return State_ == other.State_;
    return AsNumber() == other.AsNumber();
  }

 private:
  TFormValue(TState state, double number, const QString& digits) : State_(state), Number_(number), Digits_(digits) {}

  TState State_ = TState::Absent;
  double Number_ = 0;
  QString Digits_;
};

// One value slot of a form: the value, whether it differs from what is
// stored, and whether the store holds earlier values of it.
struct TFormEntry {
  TFormValue Value;
  bool Modified = false;
  bool HasHistory = false;
};
