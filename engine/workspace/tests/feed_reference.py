#!/usr/bin/env python3
"""Prints the entries of a feed as python3-feedparser reads it.

One line per entry: title, link and the entry's time as a UTC instant
(published, else updated; empty when feedparser reads none), separated by
tabs.  Titles are reduced to single blanks; a title written as HTML is
given as its text, entity references decoded.
"""
import html
import sys

import feedparser


def simplify(text):
    return " ".join((text or "").split())


def main(path):
    parsed = feedparser.parse(path)
    if parsed.bozo:
        raise SystemExit("feedparser: %s" % parsed.bozo_exception)
    print("reader\tfeedparser %s" % feedparser.__version__)
    for entry in parsed.entries:
        title = entry.get("title", "")
        if entry.get("title_detail", {}).get("type") == "text/html":
            title = html.unescape(title)
        stamp = entry.get("published_parsed") or entry.get("updated_parsed")
        when = "%04d-%02d-%02dT%02d:%02d:%02d" % tuple(stamp[:6]) if stamp else ""
        print("%s\t%s\t%s" % (simplify(title), entry.get("link", ""), when))


if __name__ == "__main__":
    main(sys.argv[1])
