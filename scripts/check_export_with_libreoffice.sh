#!/usr/bin/env bash
# Opens an exported workbook with LibreOffice (headless) and has it sum and
# count a column, to see that the export's number cells are numbers to a
# spreadsheet.  Not part of the test run: LibreOffice is large, so it is
# installed by hand (apt-get install --no-install-recommends libreoffice-calc-nogui).
# Usage: check_export_with_libreoffice.sh workbook.xlsx column first-row last-row
set -euo pipefail
book=$1 col=$2 first=$3 last=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy with two formula cells under the column: its sum and its count of numbers.
python3 - "$book" "$work/check.xlsx" "$col" "$first" "$last" <<'PY'
import re, sys, zipfile
src, dst, col, first, last = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
rng = f"{col}{first}:{col}{last}"
extra = (f'<row r="{last + 2}"><c r="{col}{last + 2}"><f>SUM({rng})</f></c></row>'
         f'<row r="{last + 3}"><c r="{col}{last + 3}"><f>COUNT({rng})</f></c></row>')
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            text = data.decode("utf-8").replace("</sheetData>", extra + "</sheetData>")
            text = re.sub(r'<dimension ref="[^"]*"/>', "", text)
            data = text.encode("utf-8")
        zout.writestr(item, data)
PY
HOME="$work" soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work" \
  "$work/check.xlsx" >/dev/null 2>&1
cat "$work/check.csv"
