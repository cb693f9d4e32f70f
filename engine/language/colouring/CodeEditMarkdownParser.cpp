#include "CodeEditMarkdownParser.h"

using namespace Colour;

unsigned short *CodeEditMarkdownParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  if (*p == '#') {
    w.marker(Disassembly);
    w.copyWhile(p, [](unsigned short c) { return c == '#'; });
    w.marker(Keyword);
    w.copyRest(p);
    return w.finish();
  }
  if (p[0] == '*' && p[1] == ' ') {
    w.marker(Keyword);
    w.put(*p++);
    w.put(*p++);
  }
  w.marker(Comment);
  while (*p) {
    if (*p != '*') {
      w.put(*p++);
      continue;
    }
    if (!p[1] || p[1] == ' ') {
      w.put(*p++);
    } else if (p[1] == '*' && p[2] && p[2] != ' ') {
      w.marker(Disassembly);
      w.put(*p++);
      w.put(*p++);
      w.flag(BoldOn);
    } else {
      w.marker(Disassembly);
      w.put(*p++);
      w.flag(ItalicOn);
      w.put(*p++);
    }
  }
  return w.finish();
}
