#!/usr/bin/env python3
"""Writes the form definitions of the four processes.

    python3 gen_forms.py           rewrites <folder>_talvex_NN.xml beside it
    python3 gen_forms.py --check   writes nothing; fails when a committed
                                   definition differs from what it would write
                                   (both fail when ../resources.txt misses one)
    python3 gen_forms.py --resources   prints their lines of ../resources.txt

One definition per form item of the catalogue (../catalogue/process.xml): the
item "RC_forms_id1\\talvex_02.xml" is written to id1_talvex_02.xml and carried
as the resource RC_FORMS_ID1_TALVEX_02_XML (../resources.txt).  The columns
come from the class-definition tables of ../classes/gen_classes.py: form file
NN shows, in document order, every indicator whose name begins with
"ind_talvo_NN." or "ind_sd_talvo_NN." (NN without a leading zero), so a form
and its class document cannot disagree.  Edit the tables, never the output.

Pupil forms ("objlist") have two header rows: pupil attributes and single
indicators span both, the items of a question (or the tasks of one part of a
work, or the scores) stand under a caption that spans them.  The teacher
questionnaire ("multiobjs") is one row per question of the class.
"""

import sys
import xml.etree.ElementTree as ET
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "classes"))
import gen_classes as classes  # noqa: E402
from rcgen import write_outputs  # noqa: E402

DOCUMENTS = {
    "p_id1": lambda: classes.final_diagnostics(1),
    "p_id2": lambda: classes.final_diagnostics(2),
    "p_id3": lambda: classes.final_diagnostics(3),
    "p_sd1": classes.start_diagnostics,
}

PUPIL_CLASS = "objects.EduStudent"
# pupil attributes of the class list, and of every other pupil form (read only)
CLASS_LIST_ATTRIBUTES = ["idx", "code", "caption", "sex", "month_of_birth", "year_of_birth"]
FORM_ATTRIBUTES = ["idx", "code", "caption"]
ATTRIBUTE_WIDTHS = {"idx": 60, "code": 90, "caption": 200, "sex": 80, "month_of_birth": 100,
                    "year_of_birth": 70}
ATTRIBUTE_HEADS = {"idx": "№", "code": "Код"}  # the rest show their attribute's caption
ATTRIBUTE_ALIGN = {"idx": "center", "sex": "center", "month_of_birth": "center", "year_of_birth": "center"}

TEACHER_QUESTION = "Характеристика"
TEACHER_VALUE = "Значение"


def attribute_caption(name):
    for class_name, _, attributes in classes.META_CLASSES:
        if class_name == PUPIL_CLASS:
            for attr, _, caption, _ in attributes:
                if attr == name:
                    return caption
    raise KeyError(name)


def form_indicators(doc, number):
    """Indicators of form file number, in document order."""
    prefixes = (f"ind_talvo_{number}.", f"ind_sd_talvo_{number}.")
    return [name for name, _, _ in doc.indicators if name.startswith(prefixes)]


# ---------------------------------------------------------------------------
# Columns and header rows of a pupil form


class Column:
    def __init__(self, name, caption, head, width, align, locked, attr=False):
        self.name, self.caption, self.head = name, caption, head
        self.width, self.align, self.locked, self.attr = width, align, locked, attr

    def element(self):
        values = [("name", self.name), ("caption", self.caption)]
        if self.attr:
            values += [("class", PUPIL_CLASS), ("attr", self.name)]
            if self.name == "idx":
                values.append(("sorted", "1"))
        else:
            values.append(("indicator", self.name))
        values += [("width", self.width), ("align", self.align)]
        if self.locked:
            values.append(("locked", "1"))
        return "column", values


# Column widths.  The grid sizes a header row by counting lines the way its
# row fitting does (normal font; a line ends only at a break character, and
# the text after the last one is not measured), but paints the header bold and
# wraps it at blanks.  A width is good when the painted text needs no more
# lines than were counted.  Letter widths in pixels: normal ones a little
# narrow (so that no line is counted too many), bold ones as wide as they come
# out where the grid's font is replaced by a wide serif one.
NORMAL, BOLD = 7.5, 9.8
BREAKS = set("\t\n\r )+,-./:;\\]|}")


def counted_lines(text, width):
    lines, total, start, i = 1, 0.0, 0, 0
    while i < len(text):
        if text[i] in BREAKS:
            piece = NORMAL * (i - start + 1)
            total += piece
            if total >= width:
                lines += 1
                total = piece
            start = i + 1
            i += 2
            continue
        i += 1
    return lines


def painted_lines(text, width):
    lines, line = 1, 0.0
    for word in text.split():
        w = BOLD * len(word)
        if line and line + BOLD + w > width - 4:
            lines += 1
            line = w
        else:
            line += (BOLD if line else 0) + w
    return lines


def text_width(head):
    if len(head) <= 3:  # a task number
        return 40
    longest = max(len(word) for word in head.split())
    for width in range(60, 241, 10):
        if BOLD * longest + 10 <= width and painted_lines(head, width) <= min(counted_lines(head, width), 4):
            return width
    return 240


def value_width(type_):
    """Width that shows the item captions of a coded value (longer ones are cut)."""
    if not type_.startswith("code:"):
        return 0
    longest = max(len(caption) for _, _, caption in classes.BOOKS[type_[len("code:"):]][1])
    return min(160, int(NORMAL * longest) + 10)


def widen_for_groups(doc, columns):
    """A caption over a group of columns must fit on one line above them."""
    position = {c.name: i for i, c in enumerate(columns)}
    for caption, names in doc.groups:
        shown = [columns[position[n]] for n in names if n in position]
        if not shown:
            continue
        missing = int(BOLD * len(caption)) + 20 - sum(c.width for c in shown)
        for c in shown if missing > 0 else []:
            c.width += -(-missing // len(shown))


def pupil_columns(doc, number, class_list):
    columns = []
    for a in CLASS_LIST_ATTRIBUTES if class_list else FORM_ATTRIBUTES:
        head = ATTRIBUTE_HEADS.get(a, attribute_caption(a))
        columns.append(Column(a, attribute_caption(a), head, max(ATTRIBUTE_WIDTHS[a], text_width(head)),
                              ATTRIBUTE_ALIGN.get(a, "left"), not class_list, attr=True))
    formulas = {indicator for indicator, _ in doc.calcs}
    captions = {name: caption for name, caption, _ in doc.indicators}
    types = {name: type_ for name, _, type_ in doc.indicators}
    for name in form_indicators(doc, number):
        head = doc.head(name)
        # derived scores are computed; the "work done" marks of the class list
        # follow the works, but stay open for the 0 of a pupil who took no part
        locked = name in formulas
        width = max(text_width(head), value_width(types[name]))
        columns.append(Column(name, captions[name], head, width, "center", locked))
    widen_for_groups(doc, columns)
    return columns


def header_rows(doc, columns):
    """Two header rows: (row 1 values, row 1 rowspan, row 1 mergecols, row 2 values)."""
    position = {c.name: i for i, c in enumerate(columns)}
    group_of = {}
    for caption, names in doc.groups:
        shown = [n for n in names if n in position]
        if not shown:
            continue
        places = sorted(position[n] for n in shown)
        if places != list(range(places[0], places[0] + len(places))):
            raise ValueError(f"the columns of '{caption}' are not side by side")
        for n in shown:
            group_of[n] = (caption, columns[places[0]].name, columns[places[-1]].name)
    first, second, rowspan, merges = [], [], [], []
    for c in columns:
        group = group_of.get(c.name)
        if group is None:
            first.append((c.name, c.head))
            rowspan.append(f"{c.name}:2")
            continue
        caption, begin, end = group
        if c.name == begin:
            first.append((c.name, caption))
            if end != begin:
                merges.append(f"{begin}:{end}")
        second.append((c.name, c.head))
    return first, rowspan, merges, second


# ---------------------------------------------------------------------------
# Writing


def element(tag, values, indent, empty=True):
    text = "".join(f' {k}="{classes.esc(v)}"' for k, v in values)
    return f"{indent}<{tag}{text}{'/' if empty else ''}>"


def render_pupil_form(doc, item, number):
    class_list = number == 1
    columns = pupil_columns(doc, number, class_list)
    first, rowspan, merges, second = header_rows(doc, columns)
    out = ['<?xml version="1.0" encoding="windows-1251"?>',
           element("root", [("type", "objs"), ("formid", item.get("name"))], "", empty=False)]
    add = out.append
    add("\t<groups>")
    add(element("objectsgroup", [("name", "students"), ("class", PUPIL_CLASS), ("relation", "is_student_of"),
                                 ("anode", ""), ("bnode", "mainobject")], "\t\t"))
    add("\t</groups>")
    add("\t<columns>")
    for c in columns:
        add(element(*c.element(), "\t\t"))
    add("\t</columns>")
    fixcol = len(FORM_ATTRIBUTES) - 1
    add(element("title", [("fixcol", fixcol), ("fixrow", 1), ("maincolumn", "caption")], "\t", empty=False))
    row1 = first + [("rowspan", ";".join(rowspan))]
    if merges:
        row1.append(("mergecols", ";".join(merges)))
    add(element("row", row1, "\t\t"))
    add(element("row", second, "\t\t"))
    add("\t</title>")
    add("\t<rows>")
    add(element("rowsgroup", [("group", "students"), ("del_mark", "del_mark")], "\t\t"))
    add("\t</rows>")
    add("</root>")
    return "\n".join(out) + "\n"


def render_teacher_form(doc, item, number):
    captions = {name: caption for name, caption, _ in doc.indicators}
    out = ['<?xml version="1.0" encoding="windows-1251"?>',
           element("root", [("type", "mobjs"), ("formid", item.get("name"))], "", empty=False)]
    add = out.append
    add("\t<columns>")
    add(element("column", [("name", "caption"), ("caption", TEACHER_QUESTION), ("width", 400),
                           ("align", "left"), ("locked", "1")], "\t\t"))
    add(element("column", [("name", "indv"), ("caption", TEACHER_VALUE), ("width", 400),
                           ("align", "left")], "\t\t"))
    add("\t</columns>")
    add(element("title", [("fixcol", -1), ("fixrow", 0), ("maincolumn", "caption")], "\t", empty=False))
    add(element("row", [("caption", TEACHER_QUESTION), ("indv", TEACHER_VALUE)], "\t\t"))
    add("\t</title>")
    add("\t<rows>")
    for name in form_indicators(doc, number):
        add(element("row", [("caption", captions[name]), ("object", "mainobject"), ("indicator", name)], "\t\t"))
    add("\t</rows>")
    add("</root>")
    return "\n".join(out) + "\n"


def catalogue():
    """(process id, form item element) for every form of the catalogue, in order."""
    text = (HERE.parent / "catalogue" / "process.xml").read_text(encoding="utf-8")
    for process in ET.fromstring(text).iter("process"):
        for item in process.find("forms").iter("item"):
            yield process.get("id"), item


def output_name(catalogue_path):
    folder, file_name = catalogue_path.split("\\")
    return folder[len("RC_forms_"):] + "_" + file_name


def resource_name(catalogue_path):
    return catalogue_path.replace("\\", "_").replace(".", "_").upper()


def outputs():
    documents = {}
    result = {}
    for process, item in catalogue():
        path = item.get("file")
        number = int(path.rsplit("_", 1)[1].split(".")[0])

        def build(process=process, item=item, number=number):
            if process not in documents:
                documents[process] = DOCUMENTS[process]()
            doc = documents[process]
            render = render_pupil_form if item.get("kind") == "objlist" else render_teacher_form
            return render(doc, item, number)

        result[output_name(path)] = build
    return result


def resource_lines():
    return [f"{resource_name(item.get('file')):<30} forms/{output_name(item.get('file'))}" for _, item in catalogue()]


def unlisted_resources():
    """Definitions that ../resources.txt does not carry under their resource name."""
    listed = set()
    for line in (HERE.parent / "resources.txt").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            listed.add(tuple(line.split()))
    return [line for line in resource_lines() if tuple(line.split()) not in listed]


def main(argv):
    if "--resources" in argv:  # the lines of ../resources.txt for the forms
        print("\n".join(resource_lines()))
        return 0
    status = write_outputs(outputs(), HERE, argv, "gen_forms.py")
    missing = unlisted_resources()
    if missing:
        print("missing in resources.txt:", *missing, sep="\n  ")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
