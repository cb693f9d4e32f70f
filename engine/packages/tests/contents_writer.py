#!/usr/bin/env python3
"""Writes a binary help contents file from a JSON description.

The file is a Qt 3 data stream in its default form: 32-bit big-endian
signed integers; strings as a 32-bit big-endian byte count (0xFFFFFFFF for
a null string) followed by UTF-16 big-endian code units.  Sections: quick
links (count, then name and URL pairs), one contents node (child count,
title, link, id, then the children), the word index (count, then word,
entry count, then id and weight pairs).

JSON: {"quick": [[name, url], ...],
       "root": {"title": t, "link": l, "id": n, "children": [...]},
       "words": [[word, [[id, count], ...]], ...],
A node with "odd_title": true has one stray byte after its title's code
units, counted in the byte count (readers drop it).
A string given as null is written as a null string.

usage: contents_writer.py spec.json out.bin
"""
import json
import struct
import sys


def qstring(value):
    if value is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = value.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def int32(value):
    return struct.pack(">i", value)


def node(n):
    children = n.get("children", [])
    title = qstring(n.get("title", ""))
    if n.get("odd_title"):
        title = struct.pack(">I", len(title) - 4 + 1) + title[4:] + b"\x41"
    out = int32(len(children)) + title + qstring(n.get("link", "")) + int32(n.get("id", 0))
    for child in children:
        out += node(child)
    return out


def write(spec):
    out = int32(len(spec.get("quick", [])))
    for name, url in spec.get("quick", []):
        out += qstring(name) + qstring(url)
    out += node(spec["root"])
    words = spec.get("words", [])
    out += int32(len(words))
    for word, entries in words:
        out += qstring(word) + int32(len(entries))
        for page_id, count in entries:
            out += int32(page_id) + int32(count)
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(write(spec))


if __name__ == "__main__":
    main()
