#include "DisassemblyCodeEditParser.h"

#include <QVector>

#include <vector>

using namespace Colour;

namespace {
constexpr unsigned short solidDash = 0x2014;
}

unsigned short *DisassemblyCodeEditParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text || !*text) return w.finish();
  const unsigned short *p = text;
  auto at = [text](int i) {
    for (int k = 0; k < i; ++k)
      if (!text[k]) return (unsigned short)0;
    return text[i];
  };
  if (*p == '<') {
    // A label line.
    w.style(Keyword);
    w.copyRest(p);
    return w.finish();
  }
  if (at(0) == '-' && at(1) == '-' && at(2) == '-') {
    // A rule: a source header or separator, drawn as a solid line.
    w.style(XMLMarkup);
    for (; *p; ++p) w.put(*p == '-' ? solidDash : *p);
    return w.finish();
  }
  if (at(0) == ' ' && at(1) == ' ' && at(2) == ' ' && at(3) == ' ' && at(6) != ':') {
    // An instruction: the blanks and the opcode column, then the text with
    // its symbol references.
    w.style(Disassembly);
    w.copyWhile(p, [](unsigned short c) { return c == ' '; });
    w.copyWhile(p, [](unsigned short c) { return c != ' ' && c != '\t'; });
    bool inReference = false;
    while (*p) {
      const unsigned short c = *p;
      if (c == '<') {
        inReference = true;
        w.style(Keyword);
      } else if (c == '+' && inReference) {
        w.style(Literal);
      } else if (c == '>' && inReference) {
        inReference = false;
        w.style(Keyword);
        w.put(*p++);
        if (*p) w.style(Text);
        continue;
      } else if (!inReference) {
        w.style(Text);
      }
      w.put(*p++);
    }
    return w.finish();
  }
  // Source text between the instructions.
  w.style(Comment);
  w.copyRest(p);
  return w.finish();
}

QString DisassemblyCodeEditParser::displayText(const QString &line, QVector<int> *styles) {
  DisassemblyCodeEditParser parser;
  std::vector<unsigned short> in(size_t(line.size()) + 1, 0);
  for (int i = 0; i < line.size(); ++i) in[size_t(i)] = line.at(i).unicode();
  std::vector<unsigned short> out(size_t(line.size()) * 5 + 3, 0);
  parser.parseLine(in.data(), out.data(), nullptr);
  QString shown;
  shown.reserve(line.size());
  int style = 0;
  if (styles) styles->clear();
  for (const unsigned short *q = out.data(); *q;) {
    if (*q == Marker) {
      style = q[1];
      q += 2;
      continue;
    }
    shown += QChar(*q++);
    if (styles) styles->append(style);
  }
  return shown;
}
