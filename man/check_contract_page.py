#!/usr/bin/env python3
"""brackwood-analysis(7) against the comment that heads src/analysis/analysis.h:
the page's RULES section must say every word of that comment, in its order,
and nothing else (the items' "- " become the page's bullets).

  usage: check_contract_page.py HEADER PAGE.7.gz
"""
import gzip
import re
import sys


def comment_words(header):
    words = []
    for line in open(header, encoding="utf-8"):
        if not line.lstrip().startswith("//"):
            break
        text = re.sub(r"^\s*// ?", "", line.rstrip("\n"))
        words += (text[2:] if text.startswith("- ") else text).split()
    return words


# What scdoc's roff writes for the text: its escapes, fonts and bullets.
ROFF = re.compile(r"\\(\\|e|&|-|c$|f[BIRP]|\(bu|\(aq|\*\(Aq|h'[^']*')")
UNESCAPED = {"\\": "\\", "e": "\\", "-": "-", "(aq": "'", "*(Aq": "'"}


def page_words(page):
    lines = gzip.open(page, "rt", encoding="utf-8").read().split("\n")
    start, end = lines.index('.SH RULES'), lines.index('.SH SEE ALSO')
    words = []
    for line in lines[start + 1:end]:
        if line.startswith(".SS "):
            line = line[4:]
        elif line.startswith("."):
            continue
        line = ROFF.sub(lambda m: UNESCAPED.get(m.group(1), ""), line)
        words += line.split()
    return words


def main():
    header, page = sys.argv[1:3]
    want, have = comment_words(header), page_words(page)
    if not want:
        sys.exit(f"{header} opens with no comment")
    if want == have:
        print(f"{page}: the {len(want)} words of {header}'s opening comment, in order")
        return
    at = next((i for i, (a, b) in enumerate(zip(want, have)) if a != b), min(len(want), len(have)))
    sys.exit(f"{page} does not say what {header}'s opening comment says; from word {at}:\n"
             f"  comment: {' '.join(want[at:at + 12])}\n  page:    {' '.join(have[at:at + 12])}")


main()
