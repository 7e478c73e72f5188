#!/usr/bin/env python3
"""Draws the report editor's own 16 x 16 tool pictures into bitmaps/.

The editor shares the note tool bar's pictures (scripts/draw_note_tools.py)
where the tool is the same; this script draws the others, in the same
palette and pixel-map form. Run it again after changing a map:
    python3 scripts/draw_report_tools.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_note_tools import parse, write_pictures  # noqa: E402

# Two pages, the lower one starting below a dashed break line.
PAGE_BREAK = """
..kwwwwwwwwwwk..
..kwggggggggwk..
..kwwwwwwwwwwk..
..kwggggggwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................
bb.bb.bb.bb.bb.b
................
..kkkkkkkkkkkk..
..kwwwwwwwwwwk..
..kwggggggggwk..
..kwwwwwwwwwwk..
..kwgggggggwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
"""

PICTURES = {
    "report_page_break.png": parse(PAGE_BREAK),
}


def main():
    write_pictures(PICTURES)
    return 0


if __name__ == "__main__":
    sys.exit(main())
