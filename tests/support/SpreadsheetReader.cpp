/*
 * Reads exported .xlsx files back for tests. Unzip pulls every zip entry into memory with
 * libarchive. TWorkbook walks the first sheet, the shared strings and the styles XML with stream
 * readers and fills flat tables. SheetTexts combines the two into the cell texts by reference, and
 * gives an empty map when a part is missing.
 */
#include "SpreadsheetReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <QXmlStreamReader>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

std::map<QString, QByteArray> Unzip(const QString& path) {
  std::map<QString, QByteArray> files;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  // An archive that cannot be opened gives an empty map; SheetTexts then finds no parts and
  // returns empty.
  if (archive_read_open_filename(a, path.toLocal8Bit().constData(), 10240) != ARCHIVE_OK) {
    archive_read_free(a);
    return files;
  }
  archive_entry* entry = nullptr;
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    QByteArray data;
    char buffer[8192];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<qsizetype>(n));
    files[QString::fromUtf8(archive_entry_pathname(entry))] = data;
  }
  archive_read_free(a);
  return files;
}

namespace {
std::vector<QString> SharedStrings(const QByteArray& xml) {
  std::vector<QString> strings;
  QXmlStreamReader s(xml);
  while (!s.atEnd())
    if (s.readNext() == QXmlStreamReader::StartElement && s.name() == "t"_L1) strings.push_back(s.readElementText());
  return strings;
}
}  // namespace

TWorkbook::TWorkbook(const std::map<QString, QByteArray>& files) {
  const std::vector<QString> strings = SharedStrings(files.at(u"xl/sharedStrings.xml"_s));
  QXmlStreamReader w(files.at(u"xl/worksheets/sheet1.xml"_s));
  QString ref, type;
  while (!w.atEnd()) {
    if (w.readNext() != QXmlStreamReader::StartElement) continue;
    const auto at = w.attributes();
    if (w.name() == "c"_L1) {
      ref = at.value("r"_L1).toString();
      type = at.value("t"_L1).toString();
      // A c element starts a cell with its style index and an empty Type; only a following v sets
      // Type, so a cell without a value stays blank.
      Cells[ref] = TCell{QString(), at.value("s"_L1).toInt(), QString()};
    } else if (w.name() == "v"_L1) {
      Cells[ref].Type = type.isEmpty() ? u"n"_s : type;
      const QString v = w.readElementText();
      // For a shared string the value is an index: v = 3 takes the fourth collected string.
      Cells[ref].Text = type == "s"_L1 ? strings.at(static_cast<size_t>(v.toInt())) : v;
    } else if (w.name() == "mergeCell"_L1) {
      Merges.push_back(at.value("ref"_L1).toString());
    } else if (w.name() == "col"_L1) {
      // Widths are keyed by the min column of each col range only.
      ColWidths[at.value("min"_L1).toInt()] = at.value("width"_L1).toDouble();
    }
  }
  QXmlStreamReader st(files.at(u"xl/styles.xml"_s));
  bool inXfs = false, inBorders = false;
  while (!st.atEnd()) {
    const auto token = st.readNext();
    // Section flags are cleared on end tags, so xf elements outside cellXfs and left elements
    // outside borders are not collected.
    if (token == QXmlStreamReader::EndElement && st.name() == "cellXfs"_L1) inXfs = false;
    if (token == QXmlStreamReader::EndElement && st.name() == "borders"_L1) inBorders = false;
    if (token != QXmlStreamReader::StartElement) continue;
    const auto at = st.attributes();
    if (st.name() == "cellXfs"_L1) inXfs = true;
    if (st.name() == "borders"_L1) inBorders = true;
    if (st.name() == "font"_L1) Fonts.emplace_back();
    if (st.name() == "b"_L1 && !Fonts.empty()) Fonts.back().Bold = true;
    if (st.name() == "sz"_L1 && !Fonts.empty()) Fonts.back().Size = at.value("val"_L1).toDouble();
    if (st.name() == "name"_L1 && !Fonts.empty()) Fonts.back().Name = at.value("val"_L1).toString();
    if (inBorders && st.name() == "left"_L1) BorderStyles.push_back(at.value("style"_L1).toString());
    if (inXfs && st.name() == "xf"_L1)
      Xfs.push_back(TXf{at.value("fontId"_L1).toInt(), {}, {}, 0, false, at.value("borderId"_L1).toInt()});
    if (inXfs && st.name() == "alignment"_L1) {
      Xfs.back().HAlign = at.value("horizontal"_L1).toString();
      Xfs.back().VAlign = at.value("vertical"_L1).toString();
      Xfs.back().Indent = at.value("indent"_L1).toInt();
      Xfs.back().Wrap = at.value("wrapText"_L1) == "1"_L1;
    }
  }
}

std::map<QString, QString> SheetTexts(const QString& path) {
  std::map<QString, QString> texts;
  try {
    const TWorkbook book(Unzip(path));
    for (const auto& [ref, cell] : book.Cells)
      if (!cell.Type.isEmpty()) texts[ref] = cell.Text;
  } catch (const std::out_of_range&) {  // a part is missing: no workbook
  }
  return texts;
}
