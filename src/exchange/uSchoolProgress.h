#pragma once
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

#include "forms/uFormProgress.h"

class TDObject;
class TFormItem;
class TPeriodRecord;
class TProcessItem;
class TTALVEXDB;

// "Ход работы": for one period, every class of the school by every form of
// the process: how far the form is filled in and whether it went to the
// service.  Computed without form views: one form document per form, the
// values of each class read in one statement.

enum class TSendState { NotSent, Sent, ChangedAfterSend };

struct TProgressCell {
  TFormProgress Progress;
  TSendState Send = TSendState::NotSent;
  QDateTime SentAt;               // the last send recorded here
  QDateTime LastChange;           // the newest change of the form's values, if any
  bool UnknownToService = false;  // sent here, yet "Проверить" heard the service does not hold it
  bool operator==(const TProgressCell&) const = default;
};

struct TProgressRow {
  TDObject* Class = nullptr;
  std::vector<TProgressCell> Cells;  // one per form, in the process's order
};

struct TSchoolProgress {
  std::vector<TFormItem*> Forms;
  std::vector<TProgressRow> Rows;
};

// What "Проверить" last heard, per (class identifier, period key): form name
// -> state at the service (0 not held, 1 held).
using TServiceStatesSeen = std::map<std::pair<int, int>, std::map<QString, int>>;

// The table for the classes given (in that order) and the period.
TSchoolProgress BuildSchoolProgress(TTALVEXDB& store, const TProcessItem& process,
                                    const std::vector<TDObject*>& classes, TPeriodRecord* period,
                                    const TServiceStatesSeen& seen = {});

// What a cell says: the pupil counts, the values out of range and the send state.
QString CellText(const TProgressCell& cell);
// Its hint: the same in words.
QString CellHint(const TProgressCell& cell);

// The colours of the cells at a glance, each with what it means; a cell
// takes the first that applies.
enum class TProgressColour { OutOfRange, ChangedAfterSend, Sent, Complete, Partial, Empty, None };
TProgressColour ColourOf(const TProgressCell& cell);
QColor ColourValue(TProgressColour colour);
QString ColourMeaning(TProgressColour colour);
// The legend's entries, in the order ColourOf tries them.
std::vector<TProgressColour> LegendColours();
