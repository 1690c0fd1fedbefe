# Reads a worksheet file with xlrd and prints what a standard reader sees,
# one fact a line, rows and columns numbered from 1:
#   sheet <rows> <cols>
#   R<r>C<c> empty | number <repr> | text <json> [fmt=<json> font=<i> align=<a> locked=<0|1> hidden=<0|1>]
#   colwidth C<c> <width in 1/256 characters>
#   font <i> <json name> height=<1/20 pt> bold=.. italic=.. underlined=.. struck=..
#   pagebreak <row index as stored>
# With the argument "sparse" empty cells are not printed.
# The file is opened twice, with and without formatting information; a
# cell that the two opens read differently prints a MISMATCH line.
import json
import sys

import xlrd

KINDS = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "boolean", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    path = sys.argv[1]
    sparse = sys.argv[2:] == ["sparse"]
    try:
        book = xlrd.open_workbook(path, encoding_override="cp1252", formatting_info=True,
                                  ragged_rows=sparse)
        plain = xlrd.open_workbook(path, encoding_override="cp1252", ragged_rows=sparse)
    except xlrd.XLRDError as e:
        print("error %s" % e)
        return
    sh = book.sheet_by_index(0)
    ps = plain.sheet_by_index(0)
    print("biff %d" % book.biff_version)
    print("sheet %d %d" % (sh.nrows, sh.ncols))
    for r in range(sh.nrows):
        for c in range(sh.row_len(r) if sparse else sh.ncols):
            cell = sh.cell(r, c)
            kind = KINDS[cell.ctype]
            name = "R%dC%d" % (r + 1, c + 1)
            if kind == "empty":
                if not sparse:
                    print("%s empty" % name)
                continue
            value = repr(cell.value) if kind in ("number", "date") else json.dumps(cell.value, ensure_ascii=False)
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            print("%s %s %s fmt=%s font=%d align=%d locked=%d hidden=%d" % (
                name, kind, value, json.dumps(fmt, ensure_ascii=False), xf.font_index,
                xf.alignment.hor_align, xf.protection.cell_locked, xf.protection.formula_hidden))
            if r >= ps.nrows or c >= ps.row_len(r) or ps.cell(r, c).value != cell.value or \
                    KINDS[ps.cell(r, c).ctype] not in (kind, "number"):
                print("MISMATCH %s" % name)
    for c in sorted(sh.colinfo_map):
        print("colwidth C%d %d" % (c + 1, sh.colinfo_map[c].width))
    for i, f in enumerate(book.font_list):
        print("font %d %s height=%d bold=%d italic=%d underlined=%d struck=%d" % (
            i, json.dumps(f.name, ensure_ascii=False), f.height, f.bold, f.italic, f.underlined, f.struck_out))
    for b in sh.horizontal_page_breaks:
        print("pagebreak %d" % b[0])


main()
