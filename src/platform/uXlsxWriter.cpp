/*
 * Wraps libxlsxwriter behind a private implementation. The constructor creates the workbook and
 * its one sheet. Each write casts the 0-based row and column to the library's types and looks up a
 * cached format. Close, or else the destructor, writes the file. Formats are made once per
 * distinct TXlsxFormat value, so cells that look alike share one. Every write answers false once
 * the workbook is closed or failed to open.
 */
#include "platform/uXlsxWriter.h"

#include <xlsxwriter.h>

struct TXlsxWriter::TImpl {
  lxw_workbook* Workbook = nullptr;
  lxw_worksheet* Sheet = nullptr;
  std::map<TXlsxFormat, lxw_format*> Formats;  // owned by the workbook

  // Keys compare all eight fields through Key. An equal value gets the same pointer back; a new
  // value adds a format to the workbook and caches it.
  lxw_format* Format(const TXlsxFormat& f) {
    auto it = Formats.find(f);
    if (it != Formats.end()) return it->second;
    lxw_format* format = workbook_add_format(Workbook);
    if (f.Bold) format_set_bold(format);
    if (!f.FontName.isEmpty()) format_set_font_name(format, f.FontName.toUtf8().constData());
    if (f.FontSize > 0) format_set_font_size(format, f.FontSize);
    if (f.Wrap) format_set_text_wrap(format);
    // Indexed by the HAlign and VAlign codes 1 to 3; 0 and out-of-range codes leave that alignment
    // unset.
    static const uint8_t horizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    static const uint8_t vertical[] = {LXW_ALIGN_NONE, LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                       LXW_ALIGN_VERTICAL_BOTTOM};
    if (f.HAlign > 0 && f.HAlign < 4) format_set_align(format, horizontal[f.HAlign]);
    if (f.VAlign > 0 && f.VAlign < 4) format_set_align(format, vertical[f.VAlign]);
    if (f.Border) format_set_border(format, LXW_BORDER_THIN);
    // Clamped to 250 before the cast to uint8_t, so an indent of 300 becomes 250 rather than
    // wrapping.
    if (f.Indent > 0) format_set_indent(format, static_cast<uint8_t>(std::min(f.Indent, 250)));
    Formats.emplace(f, format);
    return format;
  }
};

TXlsxWriter::TXlsxWriter(const QString& Path, const QString& SheetName) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Workbook = workbook_new(Path.toUtf8().constData());
  // When the workbook cannot be created, Sheet stays null and IsOpen answers false.
  if (!FImpl->Workbook) return;
  // An empty name passes nullptr, so the library picks its default sheet name.
  FImpl->Sheet =
      workbook_add_worksheet(FImpl->Workbook, SheetName.isEmpty() ? nullptr : SheetName.toUtf8().constData());
}

TXlsxWriter::~TXlsxWriter() {
  // Close sets Workbook to null, so this only closes a workbook not yet closed, and its result is
  // dropped here.
  if (FImpl->Workbook) workbook_close(FImpl->Workbook);
}

bool TXlsxWriter::IsOpen() const { return FImpl->Workbook && FImpl->Sheet; }

bool TXlsxWriter::SetColumn(int Col, double Width, const TXlsxFormat& Format) {
  if (!IsOpen()) return false;
  return worksheet_set_column(FImpl->Sheet, static_cast<lxw_col_t>(Col), static_cast<lxw_col_t>(Col), Width,
                              FImpl->Format(Format)) == LXW_NO_ERROR;
}

bool TXlsxWriter::WriteString(int Row, int Col, const QString& Text, const TXlsxFormat& Format) {
  if (!IsOpen()) return false;
  lxw_format* format = FImpl->Format(Format);
  // An empty text becomes a blank cell, so the cell still gets its format (borders, shading).
  if (Text.isEmpty())
    return worksheet_write_blank(FImpl->Sheet, static_cast<lxw_row_t>(Row), static_cast<lxw_col_t>(Col), format) ==
           LXW_NO_ERROR;
  return worksheet_write_string(FImpl->Sheet, static_cast<lxw_row_t>(Row), static_cast<lxw_col_t>(Col),
                                Text.toUtf8().constData(), format) == LXW_NO_ERROR;
}

bool TXlsxWriter::WriteNumber(int Row, int Col, double Number, const TXlsxFormat& Format) {
  if (!IsOpen()) return false;
  return worksheet_write_number(FImpl->Sheet, static_cast<lxw_row_t>(Row), static_cast<lxw_col_t>(Col), Number,
                                FImpl->Format(Format)) == LXW_NO_ERROR;
}

bool TXlsxWriter::MergeRange(int Row1, int Col1, int Row2, int Col2, const QString& Text, const TXlsxFormat& Format) {
  if (!IsOpen()) return false;
  return worksheet_merge_range(FImpl->Sheet, static_cast<lxw_row_t>(Row1), static_cast<lxw_col_t>(Col1),
                               static_cast<lxw_row_t>(Row2), static_cast<lxw_col_t>(Col2), Text.toUtf8().constData(),
                               FImpl->Format(Format)) == LXW_NO_ERROR;
}

bool TXlsxWriter::Close(QString* Error) {
  if (!FImpl->Workbook) {
    if (Error) *Error = QStringLiteral("workbook not created");
    return false;
  }
  const lxw_error result = workbook_close(FImpl->Workbook);
  // Cleared before the result is checked: after workbook_close the handle is gone either way, and
  // the destructor must not close it again.
  FImpl->Workbook = nullptr;
  FImpl->Sheet = nullptr;
  if (result != LXW_NO_ERROR) {
    if (Error) *Error = QString::fromUtf8(lxw_strerror(result));
    return false;
  }
  return true;
}
