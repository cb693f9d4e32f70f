#include "CodeEditBatchParser.h"

const QStringList &CodeEditBatchParser::keywords() {
  static const QStringList words = {
      "break", "call", "chcp", "chdir", "cd", "cls", "copy", "ctty", "date", "del", "dir", "echo", "erase",
      "exit", "for", "goto", "if", "md", "mkdir", "path", "pause", "prompt", "rem", "ren", "rename", "rd",
      "rmdir", "set", "shift", "time", "type", "ver", "verify", "vol"};
  return words;
}

CodeEditBatchParser::CodeEditBatchParser() : CodeEditStandardParser(true) { lists_[0] = keywords(); }

unsigned short *CodeEditBatchParser::parseLine(const unsigned short *text, unsigned short *out, int *depth) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  while (*p == ' ') ++p;
  auto is = [](unsigned short c, char lower) { return c == lower || c == lower - 32; };
  if (is(p[0], 'r') && is(p[1], 'e') && is(p[2], 'm')) {
    w.marker(Colour::Comment);
    p = text;
    w.copyRest(p);
    return w.finish();
  }
  return scan(text, w, depth);
}
