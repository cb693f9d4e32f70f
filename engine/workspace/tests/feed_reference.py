#!/usr/bin/env python3
"""Prints the entries of a feed as a reference reader sees them.

One line per entry: title, link and publication time (as written, without
its zone), separated by tabs.  Titles are reduced to single blanks.  Uses
feedparser when it is installed, else xml.etree; the time is read by the
standard library (email.utils for RSS, datetime for Atom) and, with
feedparser, checked against its UTC reading.
"""
import calendar
import datetime
import email.utils
import sys
import xml.etree.ElementTree as ET

ATOM = "{http://www.w3.org/2005/Atom}"


def simplify(text):
    return " ".join((text or "").split())


def wall_time(text, atom):
    """The written time and its offset in seconds (None when unreadable)."""
    text = (text or "").strip()
    if not text:
        return None, None
    if atom:
        value = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
        offset = value.utcoffset().total_seconds() if value.utcoffset() is not None else 0
        return value.replace(tzinfo=None), offset
    parts = email.utils.parsedate_tz(text)
    if parts is None:
        return None, None
    value = datetime.datetime(*parts[:6])
    return value, parts[9] or 0


def main(path):
    root = ET.parse(path).getroot()
    atom = root.tag == ATOM + "feed"
    if atom:
        raw = [(e.findtext(ATOM + "published")) for e in root.iter(ATOM + "entry")]
    else:
        raw = [(e.findtext("pubDate")) for e in root.iter("item")]
    try:
        import feedparser
    except ImportError:
        feedparser = None
    rows = []
    if feedparser:
        parsed = feedparser.parse(path)
        if parsed.bozo:
            raise SystemExit("feedparser: %s" % parsed.bozo_exception)
        for entry, text in zip(parsed.entries, raw):
            when, offset = wall_time(text, atom)
            stamp = entry.get("published_parsed")
            if when is not None:
                utc = calendar.timegm(when.timetuple()) - offset
                if stamp is None or calendar.timegm(stamp) != utc:
                    raise SystemExit("time disagrees for %r" % entry.get("title"))
            rows.append((simplify(entry.get("title")), entry.get("link", ""), when))
    else:
        entries = root.iter(ATOM + "entry") if atom else root.iter("item")
        for entry, text in zip(entries, raw):
            when, _ = wall_time(text, atom)
            if atom:
                link = entry.find(ATOM + "link")
                rows.append((simplify(entry.findtext(ATOM + "title")),
                             link.get("href") if link is not None else "", when))
            else:
                rows.append((simplify(entry.findtext("title")),
                             (entry.findtext("link") or "").strip(), when))
    print("reader\t%s" % ("feedparser" if feedparser else "xml.etree"))
    for title, link, when in rows:
        print("%s\t%s\t%s" % (title, link, when.strftime("%Y-%m-%dT%H:%M:%S") if when else ""))


if __name__ == "__main__":
    main(sys.argv[1])
