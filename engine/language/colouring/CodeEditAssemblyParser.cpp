#include "CodeEditAssemblyParser.h"

using namespace Colour;

const QStringList &CodeEditAssemblyParser::registerNames() {
  static const QStringList names = [] {
    QStringList l;
    for (int r = 0; r <= 15; ++r) l << QStringLiteral("r%1").arg(r) << QStringLiteral("R%1").arg(r);
    l << QStringLiteral("sr") << QStringLiteral("SR") << QStringLiteral("pc") << QStringLiteral("PC")
      << QStringLiteral("sp") << QStringLiteral("SP");
    return l;
  }();
  return names;
}

CodeEditAssemblyParser::CodeEditAssemblyParser() : registers_(&registerNames()) {}
CodeEditAssemblyParser::CodeEditAssemblyParser(const QStringList *registers) : registers_(registers) {}

namespace {
bool isHexDigit(unsigned short c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// "@" is no part of a symbol: the ARM assembler reads it as the start of a
// comment.
bool isAsmWordCharacter(unsigned short c) {
  return c == '$' || (c < 255 && (c == '_' || c == '.' || QChar(c).isLetterOrNumber()));
}
}

unsigned short *CodeEditAssemblyParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  if (state_ == 0 && *p == '#') {
    w.marker(Preprocessor);
    w.copyRest(p);
    return w.finish();
  }
  int spaceRuns = 0;
  while (*p) {
    const unsigned short c = *p;
    if (state_ == 1 || (state_ == 0 && c == '/' && p[1] == '*')) {
      w.style(Comment);
      if (state_ == 0) {
        w.put(*p++);
        w.put(*p++);
        state_ = 1;
      }
      for (;;) {
        if (!*p) return w.finish();
        if (p[0] == '*' && p[1] == '/') {
          w.put(*p++);
          w.put(*p++);
          state_ = 0;
          break;
        }
        w.put(*p++);
      }
      continue;
    }
    if (state_ == 34 || state_ == 39 || c == '"' || c == '\'') {
      w.style(Literal);
      if (state_ == 0) state_ = c;
      w.put(*p++);
      for (;;) {
        if (!*p) {
          state_ = 0;
          return w.finish();
        }
        if (*p == '\\') {
          w.put(*p++);
          if (!*p) return w.finish();
          w.put(*p++);
          continue;
        }
        if (*p == state_) {
          w.put(*p++);
          state_ = 0;
          break;
        }
        w.put(*p++);
      }
      continue;
    }
    if (c == ';' || c == '@' || (c == '/' && p[1] == '/')) {
      w.style(Comment);
      w.copyRest(p);
    } else if (c == '.' || isLetter(c)) {
      const unsigned short *e = p;
      while (*e && isAsmWordCharacter(*e)) ++e;
      const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p);
      w.style(spaceRuns == 1 || lists_[1].contains(word) ? Keyword
              : registers_ && registers_->contains(word) ? Register : Text);
      while (p < e) w.put(*p++);
    } else if (isDigit(c) || (c == '$' && isHexDigit(p[1]))) {
      w.style(Literal);
      w.put(*p++);
      w.copyWhile(p, isLetterOrDigit);
    } else if (isPunctuation(c)) {
      w.style(Operator);
      w.put(*p++);
    } else if (isSpace(c)) {
      w.copyWhile(p, isSpace);
      ++spaceRuns;
    } else {
      w.style(Text);
      w.put(*p++);
    }
  }
  return w.finish();
}
