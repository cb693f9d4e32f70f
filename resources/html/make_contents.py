#!/usr/bin/env python3
"""Builds the binary help contents file from contents.xml and its pages.

The tree comes from the <topic> elements (title, link), the quick links
from <quicklink>; the word index counts every word of each page's text
(mark-up removed) on the page's first topic.  The output is a Qt data
stream: big-endian 32-bit integers and UTF-16 strings with a byte count.

usage: make_contents.py contents.xml out.bin
"""
import html
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

WORD = re.compile(r"[A-Za-z0-9!#$%&/@\\_-]+")


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def page_words(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"#(end)?htmlif[^\n]*", " ", text)
    text = html.unescape(re.sub(r"<[^>]*>", " ", text))
    counts = {}
    for word in WORD.findall(text):
        if len(word) > 2:
            counts[word.lower()] = counts.get(word.lower(), 0) + 1
    return counts


def main():
    source, out = sys.argv[1], sys.argv[2]
    base = os.path.dirname(os.path.abspath(source))
    root = ET.parse(source).getroot()
    ids = {}
    index = {}

    def node(element):
        node_id = len(ids) + 1
        ids[node_id] = element
        link = element.get("link", "")
        page = link.split("#")[0]
        if page.endswith(".htm") and "#" not in link and os.path.exists(os.path.join(base, page)):
            for word, count in page_words(os.path.join(base, page)).items():
                index.setdefault(word, []).append((node_id, count))
        children = element.findall("topic")
        data = struct.pack(">i", len(children)) + qstring(element.get("title", "")) + qstring(link)
        data += struct.pack(">i", node_id)
        # Readers show siblings in the reverse of the stored order.
        for child in reversed(children):
            data += node(child)
        return data

    quick = root.findall("quicklink")
    data = struct.pack(">i", len(quick))
    for q in quick:
        data += qstring(q.get("name", "")) + qstring(q.get("link", ""))
    data += node(root)
    data += struct.pack(">i", len(index))
    for word in sorted(index):
        data += qstring(word) + struct.pack(">i", len(index[word]))
        for node_id, count in index[word]:
            data += struct.pack(">ii", node_id, count)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
