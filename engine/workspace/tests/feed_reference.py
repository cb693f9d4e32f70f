#!/usr/bin/env python3
"""Prints the entries of a feed as python3-feedparser reads it.

One line per entry: title, link and the entry's time as a UTC instant
(published, else updated; empty when feedparser reads none), separated by
tabs.  Titles are reduced to single blanks; a title written as HTML is
given as the text it reads as (Python's html.parser: the character data,
references decoded, script and style contents left out).
"""
import html.parser
import sys

import feedparser


class TextOf(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.hidden = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style", "applet"):
            self.hidden += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style", "applet") and self.hidden:
            self.hidden -= 1

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


def html_text(markup):
    parser = TextOf()
    parser.feed(markup)
    parser.close()
    return "".join(parser.parts)


def simplify(text):
    return " ".join((text or "").split())


def main(path):
    parsed = feedparser.parse(path)
    if parsed.bozo:
        raise SystemExit("feedparser: %s" % parsed.bozo_exception)
    print("reader\tfeedparser %s" % feedparser.__version__)
    for entry in parsed.entries:
        title = entry.get("title", "")
        if entry.get("title_detail", {}).get("type") in ("text/html", "application/xhtml+xml"):
            title = html_text(title)
        stamp = entry.get("published_parsed") or entry.get("updated_parsed")
        when = "%04d-%02d-%02dT%02d:%02d:%02d" % tuple(stamp[:6]) if stamp else ""
        print("%s\t%s\t%s" % (simplify(title), entry.get("link", ""), when))


if __name__ == "__main__":
    main(sys.argv[1])
