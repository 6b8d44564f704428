#pragma once
#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// Exported spreadsheets read back: the .xlsx unpacked with libarchive and its
// first sheet, shared strings and styles read.

// The files of a zip archive by path; empty when it cannot be read.
std::map<QString, QByteArray> Unzip(const QString& path);

// The parts of a one-sheet workbook the tests look at.
struct TWorkbook {
  struct TCell {
    QString Text;
    int Style = 0;
    QString Type;  // "s" shared string, "n" number (the default), "" blank
  };
  struct TXf {
    int Font = 0;
    QString HAlign, VAlign;
    int Indent = 0;
    bool Wrap = false;
    int Border = 0;
  };
  struct TFont {
    bool Bold = false;
    QString Name;
    double Size = 0;
  };
  std::map<QString, TCell> Cells;
  std::vector<QString> Merges;
  std::map<int, double> ColWidths;  // 1-based column
  std::vector<TXf> Xfs;
  std::vector<TFont> Fonts;
  std::vector<QString> BorderStyles;  // left style of each border entry

  // The files of the workbook as Unzip gives them; throws when a part is missing.
  explicit TWorkbook(const std::map<QString, QByteArray>& files);
  const TXf& Xf(const QString& ref) const { return Xfs.at(static_cast<size_t>(Cells.at(ref).Style)); }
  const TFont& Font(const QString& ref) const { return Fonts.at(static_cast<size_t>(Xf(ref).Font)); }
};

// The texts of the first sheet of a workbook file by cell reference ("A1"):
// the cells that hold a value; empty when the file is no workbook.
std::map<QString, QString> SheetTexts(const QString& path);
