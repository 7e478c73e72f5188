#!/usr/bin/env python3
"""Keeps the program's includes pointing one way down.

The floors, lowest first: main/lib, main/shell, the windows of each
subsystem (main/documents, main/admin, main/reports, main/xtm), main/browse
(the main window that puts them together), main/app (the application
object). A file may include its own floor and those below; the subsystem
folders may include each other, never in a circle; only main/browse knows
the main window's declaration, browse/main_frame.h; and below main/browse no
two source files reach each other through their includes (a header and its
source count as one). The files of main/browse all meet in the main window
by design, so their circles are not counted. Prints each offending file and include; exits 1 when there is one.
"""
import os
import re
import sys

FLOORS = {"lib": 0, "shell": 1, "documents": 2, "admin": 2, "reports": 2, "xtm": 2,
          "browse": 3, "app": 4}
MAIN_FRAME = "browse/main_frame.h"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The floor folder of a path under main/, or None."""
    first = path.split("/", 1)[0]
    return first if first in FLOORS else None


def scan(main):
    """{unit: set of units} and the list of (file, include) pairs, where a
    unit is a path under main/ without its extension."""
    includes = []
    for root, _, names in os.walk(main):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, main).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as text:
                for target in INCLUDE.findall(text.read()):
                    # The plug-in's own sources include their neighbours by
                    # bare name; those never leave main/lib.
                    if folder_of(target) is None and os.path.exists(
                            os.path.join(os.path.dirname(full), target)):
                        target = os.path.relpath(
                            os.path.join(os.path.dirname(full), target), main).replace(os.sep, "/")
                    includes.append((path, target))
    return includes


def circles(edges):
    """The strongly connected groups of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for next_node in sorted(edges.get(node, ())):
            if next_node not in index:
                visit(next_node)
                low[node] = min(low[node], low[next_node])
            elif next_node in on_stack:
                low[node] = min(low[node], index[next_node])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    main_dir = os.path.join(root, "main")
    faults = []
    folder_edges, unit_edges, why = {}, {}, {}
    for path, target in scan(main_dir):
        source, dest = folder_of(path), folder_of(target)
        if source is None or dest is None:
            continue
        if target == MAIN_FRAME and source != "browse":
            faults.append(f"main/{path}: includes \"{target}\": only main/browse knows the main window")
        elif FLOORS[dest] > FLOORS[source]:
            faults.append(f"main/{path}: includes \"{target}\": main/{dest} is above main/{source}")
        if source != dest and FLOORS[source] == FLOORS[dest]:
            folder_edges.setdefault(source, set()).add(dest)
            why.setdefault((source, dest), f"main/{path} includes \"{target}\"")
        unit, dest_unit = os.path.splitext(path)[0], os.path.splitext(target)[0]
        if unit != dest_unit and FLOORS[source] < FLOORS["browse"] and \
                FLOORS[dest] < FLOORS["browse"]:
            unit_edges.setdefault(unit, set()).add(dest_unit)
    for group in circles(folder_edges):
        steps = [why[(a, b)] for a in group for b in group if (a, b) in why]
        faults.append("folders in a circle: " + ", ".join("main/" + g for g in group) +
                      " (" + "; ".join(steps) + ")")
    for group in circles(unit_edges):
        members = set(group)
        steps = [f"main/{u} includes {d}" for u in group for d in sorted(unit_edges[u])
                 if d in members]
        faults.append("files in an include circle: " + "; ".join(steps))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
