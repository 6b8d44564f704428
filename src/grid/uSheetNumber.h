#pragma once
#include <QString>
#include <optional>

// Whether a cell text reads as a number in the program's fixed locale
// (decimal comma, no grouping), so the spreadsheet export may write it as a
// number that a spreadsheet sums, averages and sorts.  Only a whole plain
// number counts: an optional minus, digits, optionally a comma and digits.
// Kept as text: anything with letters or spaces ("01А", "5 кл."), a leading
// zero before further digits ("01", "007": codes whose zeros matter),
// exponents, grouping, a point, and more than 15 significant digits (a
// spreadsheet would round them).
std::optional<double> ReadSheetNumber(const QString& Text);

// The same reading with a point as the decimal mark: the plain form in which
// cells hand their values over ("2.5").
std::optional<double> ReadPlainSheetNumber(const QString& Text);

// The number an exported cell is written as, if any: its shown text decides
// (what the operator reads, with a decimal comma); the number is taken from
// the stored text when that reads as a plain number (the full value behind a
// rounded display), else from the shown text.  An empty stored text (a
// cleared cell) is never a number.
std::optional<double> ExportCellNumber(const QString& Stored, const QString& Shown);
