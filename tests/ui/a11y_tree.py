#!/usr/bin/env python3
"""Reads the calculator's accessibility tree over AT-SPI, as a screen reader
does, and checks it against what the layout says.

    tests/ui/a11y_tree.py EXPECTED_CELLS [LISTING]

EXPECTED_CELLS is the output of a11y_cells (cell, input|result, name,
description, tab-separated). Checks every cell's name, role, read-only state
and description, the memo's name, that the empty label tells nothing, and
that keys typed with a tap of Alt amid them reach the cell.
LISTING, when given, receives the cells as AT-SPI shows them.
"""
import os
import subprocess
import sys
import time

import pyatspi

TITLE = "Calculator: Real Estate buying for rental purposes"
MEMO_TEXT = "User's Notes - Estate name, Owner's particulars etc...."
AREA_CELL = "sq m./unit, row 1"  # Edit3, the first cell in tab order


def find_frame(timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name.startswith(TITLE):
                    return window
        time.sleep(0.25)
    return None


def walk(node, found):
    found.append(node)
    for child in node:
        if child is not None:
            walk(child, found)


def walk_fresh(root):
    found = []
    walk(root, found)
    return found


def keys_after_a_tap_of_alt(frame, nodes):
    """Types into the first cell with the X server's keyboard, a tap of Alt
    amid the keys: under the window's style (Fusion) the tap does nothing,
    the keys reach the cell and the focus stays there, not on the menu bar."""
    cell = next((n for n in nodes if n.getRoleName() == "text" and n.name == AREA_CELL), None)
    if cell is None:
        return [f"no cell named {AREA_CELL!r}"]
    cell.queryComponent().grabFocus()
    for _ in range(50):
        if cell.getState().contains(pyatspi.STATE_FOCUSED):
            break
        time.sleep(0.1)
    for keys in (["type", "4"], ["key", "alt"], ["type", "50"]):
        subprocess.run(["xdotool", *keys], check=False, capture_output=True, timeout=10)
        time.sleep(0.2)
    text = ""
    for _ in range(50):
        text = cell.queryText().getText(0, -1)
        if text == "450":
            break
        time.sleep(0.1)
    focused = [f"{n.getRoleName()} {n.name!r}" for n in walk_fresh(frame)
               if n.getState().contains(pyatspi.STATE_FOCUSED)]
    failures = []
    if text != "450":
        failures.append(f"4, a tap of Alt and 50 typed into {AREA_CELL!r} leave it holding {text!r}")
    if focused != [f"text {AREA_CELL!r}"]:
        failures.append(f"after a tap of Alt the focused objects are {focused}")
    return failures


def main():
    expected = {}
    for line in open(sys.argv[1], encoding="utf-8"):
        cell, kind, name, description = line.rstrip("\n").split("\t")
        expected[name] = (cell, kind, description)
    if len(expected) != 71:
        print(f"FAIL: {len(expected)} distinct cell names expected, not 71")
        return 1

    frame = find_frame(float(os.environ.get("BRACKWOOD_A11Y_TIMEOUT", "30")))
    if frame is None:
        print("FAIL: no window titled " + TITLE + " on the AT-SPI bus")
        return 1
    nodes = []
    walk(frame, nodes)

    failures = []
    listing = []
    seen = set()
    memo = None
    labels = []
    for node in nodes:
        role = node.getRoleName()
        states = node.getState()
        if role == "label":
            labels.append(node)
        if role != "text":
            continue
        if node.name == "User's notes":
            memo = node
            continue
        if node.name not in expected:
            failures.append(f"a text field named {node.name!r} that is no cell")
            continue
        cell, kind, description = expected[node.name]
        seen.add(node.name)
        editable = states.contains(pyatspi.STATE_EDITABLE)
        read_only = states.contains(pyatspi.STATE_READ_ONLY)
        # A cell that takes no typing is read-only and not editable; one
        # that does is editable and not read-only.
        shown_kind = "result" if read_only and not editable else "input" if editable and not read_only else "?"
        if shown_kind != kind:
            failures.append(f"{cell} {node.name!r}: {shown_kind}, not {kind}")
        if node.description != description:
            failures.append(f"{cell} {node.name!r}: description {node.description!r}, not {description!r}")
        if not states.contains(pyatspi.STATE_FOCUSABLE):
            failures.append(f"{cell} {node.name!r}: not focusable")
        listing.append((int(cell[4:]), f"{cell}\t{role}\t{shown_kind}\t{node.name}\t{node.description}"))

    missing = sorted(set(expected) - seen)
    if missing:
        failures.append(f"cells missing from the tree: {missing}")
    if memo is None:
        failures.append("no text field named \"User's notes\" (the memo)")
    else:
        text = memo.queryText().getText(0, -1)
        if text != MEMO_TEXT:
            failures.append(f"the memo holds {text!r}")
    if memo is not None:
        # Focused, the memo is the one focused object: its viewport is no
        # second one.
        # The window takes the keyboard focus as a window manager gives it.
        subprocess.run(["xdotool", "search", "--name", "^" + TITLE, "windowfocus", "--sync"],
                       check=False, capture_output=True, timeout=10)
        memo.queryComponent().grabFocus()
        focused = []
        for _ in range(50):
            time.sleep(0.1)
            focused = [n for n in walk_fresh(frame) if n.getState().contains(pyatspi.STATE_FOCUSED)]
            if memo in focused:
                break
        described = [f"{n.getRoleName()} {n.name!r}" for n in focused]
        if len(focused) != 1 or focused[0] != memo:
            failures.append(f"focused on the memo, the focused objects are {described}")
    failures += keys_after_a_tap_of_alt(frame, nodes)
    box_captions = {n.name for n in nodes if n.getRoleName() == "panel" and "Step " in n.name}
    if len(box_captions) != 6:
        failures.append(f"{len(box_captions)} group boxes with their step, not 6")
    empty = [n for n in labels if n.name == "" and n.description == ""]
    echoes = [n.name for n in labels if n.name in box_captions]
    if len(empty) != 1:
        failures.append(f"{len(empty)} labels that tell nothing, not 1 (the empty one)")
    shown_empty = [n for n in empty
                   if n.getState().contains(pyatspi.STATE_VISIBLE) or n.getState().contains(pyatspi.STATE_SHOWING)]
    if shown_empty:
        failures.append(f"{len(shown_empty)} empty labels told as shown")
    if echoes:
        failures.append(f"labels that repeat a group box's caption: {echoes}")

    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            out.write("cell\trole\tkind\tname\tdescription\n")
            for _, line in sorted(listing):
                out.write(line + "\n")
            if memo is not None:
                out.write(f"Memo1\t{memo.getRoleName()}\t-\t{memo.name}\t{memo.description}\n")
            for label in empty:
                out.write(f"Label26\t{label.getRoleName()}\t-\t{label.name}\t{label.description}\n")

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        results = sum(1 for v in expected.values() if v[1] == "result")
        print(f"PASS: {len(seen)} cells ({results} results), the memo and the empty label, read over AT-SPI")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
