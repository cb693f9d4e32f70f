#include "CodeEditDocGenParser.h"

#include "CodeEditAssemblyParser.h"
#include "CodeEditCParser.h"
#include "CodeEditCommentServices.h"
#include "CodeEditJavaScriptParser.h"
#include "CodeEditOmbrelParser.h"
#include "CodeEditXMLParser.h"

#include <vector>

using namespace Colour;

namespace {
const QStringList &inlineCommands() {
  static const QStringList words = {
      "b",      "i",      "u",     "bi",    "bu",       "iu",     "q",        "sq",       "input",    "a",
      "e",      "em",     "f",     "big",   "file",     "c",      "tt",       "sub",      "sup",      "ref",
      "xref",   "titleref", "param", "p",   "split",    "ignore", "ui",       "key",      "menu",     "table",
      "matrix", "tip",    "choose", "Choose", "choosing", "Choosing", "style", "show",     "property", "img",
      "screen"};
  return words;
}
const QStringList &sectionCommands() {
  static const QStringList words = {"h1",    "h2",      "h3",      "begin",      "section",  "subsection",
                                    "task",  "side",    "rem",     "title",      "include",  "present",
                                    "grouporder", "subtitle", "document", "contents", "copyin"};
  return words;
}
const QStringList &pindleSections() {
  static const QStringList words = {"H1", "H2", "H3", "H4", "R1", "R2", "R3", "R4", "HU", "HBody", "include", "present"};
  return words;
}
bool isReference(const QString &w) {
  return w == QLatin1String("ref") || w == QLatin1String("xref") || w == QLatin1String("img") ||
         w == QLatin1String("titleref") || w == QLatin1String("screen");
}
bool startsWith(const unsigned short *p, const char *s) {
  for (; *s; ++s, ++p)
    if (*p != (unsigned char)*s) return false;
  return true;
}

struct Scan {
  const unsigned short *&p;
  ColourWriter w;
  CodeEditDocGenParser::Mode mode;
  bool comment() const { return mode == CodeEditDocGenParser::CommentMode; }
  // The end of what this scan may read: the end of the text, or "*/" in
  // comment mode.
  bool atEnd() const { return !*p || (comment() && p[0] == '*' && p[1] == '/'); }
  void copy() { w.put(*p++); }
  void copyRest() {
    while (!atEnd()) copy();
  }
  // Copies up to and including stop, or to the end.
  void copyThrough(unsigned short stop) {
    while (!atEnd()) {
      const unsigned short c = *p;
      copy();
      if (c == stop) return;
    }
  }
  void copyUpTo(unsigned short stop) {
    while (!atEnd() && *p != stop) copy();
  }
  // "{": copied after marker 13 if there.
  void closeBrace() {
    if (!atEnd() && *p == '}') {
      w.marker(DocGenKeyword);
      copy();
    }
  }
  Scan(const unsigned short *&text, unsigned short *out, CodeEditDocGenParser::Mode m, int style)
      : p(text), w(out, style), mode(m) {}
};
}

CodeEditDocGenParser::CodeEditDocGenParser() : mode_(DocumentMode) {}
CodeEditDocGenParser::CodeEditDocGenParser(Mode mode) : mode_(mode) {}
CodeEditDocGenParser::~CodeEditDocGenParser() = default;

namespace {
// Code-block languages by number, kept in the line state.
int languageNumber(const QString &name) {
  if (name == QLatin1String("basic") || name == QLatin1String("classic-basic")) return 1;
  if (name == QLatin1String("c")) return 2;
  if (name == QLatin1String("xml")) return 3;
  if (name == QLatin1String("asm")) return 4;
  if (name == QLatin1String("javascript") || name == QLatin1String("js")) return 5;
  return 0;
}
CodeEditColourParser *newParser(int number) {
  switch (number) {
  case 1: return new CodeEditOmbrelParser;
  case 2: return new CodeEditCParser;
  case 3: return new CodeEditXMLParser;
  case 4: return new CodeEditAssemblyParser;
  case 5: return new CodeEditJavaScriptParser;
  default: return nullptr;
  }
}
}

CodeEditColourParser *CodeEditDocGenParser::parserForLanguage(const QString &name) {
  return newParser(languageNumber(name));
}

CodeEditColourParser *CodeEditDocGenParser::codeParserFor(int number) {
  if (number <= 0 || number >= int(sizeof codeParsers_ / sizeof codeParsers_[0])) return nullptr;
  if (!codeParsers_[number]) codeParsers_[number].reset(newParser(number));
  return codeParsers_[number].get();
}

CodeEditColourParser *CodeEditDocGenParser::codeBlockParser() {
  return (state_ & 0xF) == 4 ? codeParserFor((state_ >> 4) & 0xF) : nullptr;
}

unsigned short *CodeEditDocGenParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  scanDocGenMarkup(text, out, mode_, state_, this);
  return nullptr;
}

void CodeEditDocGenParser::scanDocGenMarkup(const unsigned short *&text, unsigned short *&out, Mode mode, int &state,
                                            CodeEditDocGenParser *owner) {
  if (!text) {
    *out = 0;
    return;
  }
  const bool pindle = mode == PindleMode;
  const bool document = mode != CommentMode;
  CodeEditColourParser *code =
      document && owner && (state & 0xF) == 4 ? owner->codeParserFor((state >> 4) & 0xF) : nullptr;
  if (code && !startsWith(text, "\\endcode")) {
    int discarded = 0;
    code->setState(state >> 8);
    unsigned short *end = code->parseLine(text, out, &discarded);
    state = 4 | (state & 0xF0) | (code->state() << 8);
    while (*text) ++text;
    out = end ? end - 1 : out + colourLength(out);
    return;
  }
  Scan s(text, out, mode, mode == CommentMode ? Comment : Text);
  ColourWriter &w = s.w;
  const unsigned short *&p = s.p;
  bool atStart = true;
  while (!s.atEnd()) {
    const unsigned short c = *p;
    if (c == '\n') {
      // A line feed inside the text begins a new line.
      s.copy();
      atStart = true;
      continue;
    }
    if (document && atStart && c == '%') {
      w.marker(DocGenKeyword);
      s.copyRest();
      w.marker(Text);
      continue;
    }
    if (state == 0 && c == '\\' && (startsWith(p + 1, "fixme") || startsWith(p + 1, "review"))) {
      w.marker(DocGenKeyword);
      s.copy();
      w.marker(Fixme);
      const int n = p[0] == 'f' ? 5 : 6;
      for (int k = 0; k < n; ++k) s.copy();
      w.marker(DocGenKeyword);
      if (!s.atEnd() && *p == '{') s.copyThrough('}');
      else s.copyRest();
      w.marker(Text);
      continue;
    }
    atStart = false;
    if (document && state == 0 && c == '@') {
      w.marker(Preprocessor);
      s.copy();
      if (!s.atEnd() && *p == '(') s.copyThrough(')');
      else s.copyRest();
      w.marker(Comment);
      continue;
    }
    if (c == '\\' && (startsWith(p + 1, "split") || startsWith(p + 1, "title"))) w.flag(LineHighlight);
    if (s.comment() && c == '*') {
      // Only "*/" ends the scan, and atEnd saw none here.
      goto plain;
    }
    if (!pindle && c == '&') {
      w.marker(XMLMarkup);
      s.copyThrough(';');
      continue;
    }
    if (!pindle && c == '<') {
      w.marker(XMLMarkup);
      s.copyThrough('>');
      continue;
    }
    if (c == '|') {
      w.marker(DocGenKeyword);
      if (p[1] == '|' && p[2] == '-') {
        s.copy();
        s.copy();
        s.copy();
        w.marker(Literal);
        s.copyRest();
      } else {
        s.copy();
      }
      continue;
    }
    if (c == '\\') {
      if (s.comment() && p[1] == '*' && p[2] == '/') {
        s.copy();
        break;
      }
      w.marker(DocGenKeyword);
      s.copy();
      if (s.atEnd()) break;
      if (*p < 255 && !isLetter(*p)) {
        s.copy();
        continue;
      }
      const unsigned short *e = p;
      while (*e && isLetterOrDigit(*e) && !(s.comment() && e[0] == '*' && e[1] == '/')) ++e;
      const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p);
      while (p < e) s.copy();
      const bool brace = !s.atEnd() && *p == '{';
      if (word == QLatin1String("code")) {
        state = 4;
        if (brace) {
          s.copy();
          w.marker(DocGenArgument);
          const unsigned short *nameStart = p;
          s.copyUpTo('}');
          const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(nameStart), p - nameStart);
          s.closeBrace();
          w.marker(Text);
          if (owner) state = 4 | (languageNumber(name) << 4);
        }
      } else if (word == QLatin1String("endcode")) {
        state = 0;
      } else if ((pindle ? pindleSections() : sectionCommands()).contains(word)) {
        if (brace) {
          s.copy();
          w.marker(DocGenArgument);
          s.copyUpTo('}');
          s.closeBrace();
        }
        if (word == QLatin1String("include") || word == QLatin1String("present")) {
          w.marker(Literal);
        } else {
          w.marker(DocGenArgument);
          if (pindle || word != QLatin1String("title")) w.flag(BoldOn);
        }
        s.copyUpTo('\\');
      } else if (brace && (pindle || inlineCommands().contains(word) || word == QLatin1String("item"))) {
        s.copy();
        if (isReference(word)) {
          w.marker(Literal);
          while (!s.atEnd() && *p != '}') {
            if (*p == ' ') {
              w.marker(DocGenArgument);
              s.copyUpTo('}');
              break;
            }
            s.copy();
          }
        } else {
          w.marker(DocGenArgument);
          s.copyUpTo('}');
        }
        s.closeBrace();
      } else if (!pindle && inlineCommands().contains(word)) {
        w.marker(Comment);
        if (!s.atEnd()) s.copy();
        while (!s.atEnd() && isSpace(*p)) s.copy();
        const int style = word == QLatin1String("ref") || word == QLatin1String("xref") ? Literal : DocGenArgument;
        w.marker(style);
        if (!s.atEnd() && isWordCharacter(*p)) {
          while (!s.atEnd() && isWordCharacter(*p)) s.copy();
        } else {
          while (!s.atEnd() && *p < 255 && !isSpace(*p) && *p != '\\') s.copy();
        }
      }
      continue;
    }
  plain:
    if ((state & 0xF) == 4) {
      w.style(DocGenCode);
      s.copy();
    } else {
      w.style(Comment);
      if (isLetter(*p)) CodeEditCommentServices::spellingWord(p, w, s.comment());
      else s.copy();
    }
  }
  *w.out = 0;
  out = w.out;
}
