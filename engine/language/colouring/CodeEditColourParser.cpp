#include "CodeEditColourParser.h"

#include <QChar>

namespace Colour {
bool isLetter(unsigned short c) { return c < 255 && QChar(c).isLetter(); }
bool isLetterOrDigit(unsigned short c) { return c < 255 && QChar(c).isLetterOrNumber(); }
bool isDigit(unsigned short c) { return c < 255 && QChar(c).isDigit(); }
bool isSpace(unsigned short c) { return c < 255 && QChar(c).isSpace(); }
bool isPunctuation(unsigned short c) {
  if (c >= 255 || c <= 32 || (c >= 127 && c <= 160)) return false;
  const QChar q(c);
  return !q.isLetterOrNumber() && !q.isSpace();
}
}

CodeEditColourParser::CodeEditColourParser(const QStringList &first, const QStringList &third) {
  lists_[0] = first;
  lists_[2] = third;
}

CodeEditColourParser::CodeEditColourParser(const QStringList &first) { lists_[0] = first; }

void CodeEditColourParser::parse(const unsigned short *text, unsigned short *out, int *nestingDelta) {
  int depth = 0;
  parseLine(text, out, &depth);
  if (nestingDelta) *nestingDelta = depth;
}

QString colourDump(const unsigned short *m) {
  QString s;
  for (; *m; ++m) {
    if (*m == Colour::Marker) {
      const unsigned short code = *++m;
      if (code <= 25) s += QStringLiteral("{%1}").arg(code);
      else if ((code & 0xFF) == 0x1B) s += QStringLiteral("{+%1}").arg(code & 0xFF00, 4, 16, QLatin1Char('0'));
      else if ((code & 0xFF) == 0x1C) s += QStringLiteral("{-%1}").arg(code & 0xFF00, 4, 16, QLatin1Char('0'));
      else s += QStringLiteral("{?%1}").arg(code, 4, 16, QLatin1Char('0'));
    } else if (*m == '{') {
      s += QStringLiteral("{{");
    } else {
      s += QChar(*m);
    }
  }
  return s;
}

QString colourStrip(const unsigned short *m) {
  QString s;
  for (; *m; ++m) {
    if (*m == Colour::Marker) ++m;
    else s += QChar(*m);
  }
  return s;
}

int colourLength(const unsigned short *m) {
  const unsigned short *start = m;
  for (; *m; ++m)
    if (*m == Colour::Marker) ++m;
  return int(m - start);
}
