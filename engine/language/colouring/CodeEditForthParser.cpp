#include "CodeEditForthParser.h"

using namespace Colour;

CodeEditForthParser::CodeEditForthParser() {
  lists_[0] = QStringList{
      "IF", "THEN", "ELSE", "BEGIN", "UNTIL", "WHILE", "REPEAT", "AGAIN", "AHEAD", "DO", "?DO", "LOOP",
      "+LOOP", "CASE", "OF", "ENDOF", "ENDCASE"};
  quoting_ = QStringList{
      "[CHAR]", "[POSTPONE]", ":", "'", "[']", "CONSTANT", "2CONSTANT", "CODE", "CREATE", "VARIABLE",
      "2VARIABLE"};
  defining_ = QStringList{
      ":", "CONSTANT", "2CONSTANT", "CODE", "CREATE", "VARIABLE", "2VARIABLE"};
}

CodeEditForthParser::CodeEditForthParser(const QStringList &first, const QStringList &third)
    : CodeEditColourParser(first, third) {}

CodeEditForthParser::CodeEditForthParser(const QStringList &first) : CodeEditColourParser(first) {}

unsigned short *CodeEditForthParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  bool quoteNext = false, defineNext = false;
  while (*p) {
    const unsigned short c = *p;
    if (!quoteNext && (state_ == 1 || (c == '{' && p[1] == ' '))) {
      w.style(Comment);
      if (state_ == 0) {
        w.put(*p++);
        w.put(*p++);
        state_ = 1;
      }
      for (;;) {
        if (!*p) return w.finish();
        if (*p == '}') {
          w.put(*p++);
          if (*p) w.put(*p++);
          state_ = 0;
          break;
        }
        w.put(*p++);
      }
      continue;
    }
    if (!quoteNext) {
      if (c == '"') {
        w.style(Literal);
        w.put(*p++);
        while (*p) {
          const unsigned short d = *p;
          w.put(*p++);
          if (d == '"') break;
        }
        continue;
      }
      if (c == '\\' && p[1] == ' ') {
        w.style(Comment);
        w.copyRest(p);
        continue;
      }
      if (c == '(' && p[1] == ' ') {
        w.style(Comment);
        while (*p) {
          const unsigned short d = *p;
          w.put(*p++);
          if (d == ')') break;
        }
        continue;
      }
    }
    if (c < 255 && !isSpace(c)) {
      const unsigned short *e = p;
      while (*e && *e < 255 && !isSpace(*e)) ++e;
      const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p);
      int style = Text;
      if (defineNext) style = Keyword;
      else if (lists_[0].contains(word) || lists_[1].contains(word) || lists_[2].contains(word)) style = Preprocessor;
      w.marker(style);
      while (p < e) w.put(*p++);
      defineNext = !quoteNext && defining_.contains(word);
      if (!quoteNext && word.contains(QLatin1Char('"'))) {
        w.marker(Literal);
        while (*p) {
          const unsigned short d = *p;
          w.put(*p++);
          if (d == '"') break;
        }
        w.marker(Text);
      }
      quoteNext = quoting_.contains(word);
      continue;
    }
    w.style(Text);
    w.put(*p++);
  }
  return w.finish();
}
