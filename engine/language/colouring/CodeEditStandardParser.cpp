#include "CodeEditStandardParser.h"

#include "CodeEditCommentServices.h"
#include "CodeEditDocGenParser.h"

using namespace Colour;

CodeEditStandardParser::CodeEditStandardParser(bool caseSensitive) : caseSensitive_(caseSensitive) {}

CodeEditStandardParser::CodeEditStandardParser(const QStringList &first, const QStringList &third)
    : CodeEditColourParser(first, third) {}

CodeEditStandardParser::CodeEditStandardParser(const QStringList &first) : CodeEditColourParser(first) {}

int CodeEditStandardParser::wordStyle(const QString &word) const {
  const QString key = caseSensitive_ ? word : word.toLower();
  if (lists_[0].contains(key)) return Keyword;
  if (lists_[1].contains(word, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive)) return Keyword;
  if (lists_[2].contains(key)) return Preprocessor;
  return Text;
}

unsigned short *CodeEditStandardParser::parseLine(const unsigned short *text, unsigned short *out, int *depth) {
  ColourWriter w(out);
  if (!text) return w.finish();
  return scan(text, w, depth);
}

unsigned short *CodeEditStandardParser::scan(const unsigned short *p, ColourWriter &w, int *depth) {
  unsigned short *lastName = nullptr;
  while (*p) {
    const unsigned short c = *p;
    // Documentation comment.
    if (state_ == 3 || state_ == 4 || (state_ == 0 && c == '/' && p[1] == '*' && p[2] == '!')) {
      for (;;) {
        if (state_ == 4) w.style(DocGenKeyword);
        else {
          state_ = 3;
          w.style(Comment);
        }
        if (!*p) return w.finish();
        CodeEditDocGenParser::scanDocGenMarkup(p, w.out, CodeEditDocGenParser::CommentMode, state_, nullptr);
        if (p[0] == '*' && p[1] == '/') {
          w.put(*p++);
          w.put(*p++);
          state_ = 0;
          break;
        }
      }
      continue;
    }
    // Block comment.
    if (state_ == 1 || (state_ == 0 && c == '/' && p[1] == '*')) {
      w.style(Comment);
      if (state_ == 0) {
        w.put(*p++);
        w.put(*p++);
        state_ = 1;
        w.copyWhile(p, isSpace);
        CodeEditCommentServices::commentTag(p, w, Comment);
      }
      for (;;) {
        if (!*p) return w.finish();
        if (p[0] == '*' && p[1] == '/') {
          w.put(*p++);
          w.put(*p++);
          state_ = 0;
          break;
        }
        if (isLetter(*p)) CodeEditCommentServices::spellingWord(p, w);
        else w.put(*p++);
      }
      continue;
    }
    // String or character literal.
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
    // Code.
    if (c == '#') {
      w.marker(Preprocessor);
      w.put(*p++);
      w.copyWhile(p, isLetterOrDigit);
      w.marker(Text);
    } else if (c == '/' && p[1] == '/') {
      w.style(Comment);
      w.put(*p++);
      w.put(*p++);
      w.copyWhile(p, isSpace);
      CodeEditCommentServices::commentTag(p, w, Comment);
      while (*p) {
        if (isLetter(*p)) CodeEditCommentServices::spellingWord(p, w);
        else w.put(*p++);
      }
      return w.finish();
    } else if (c == '_' || isLetter(c)) {
      const unsigned short *e = p;
      while (*e && isWordCharacter(*e)) ++e;
      const int style = wordStyle(QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p));
      lastName = w.out + 1;
      w.marker(style);
      while (p < e) w.put(*p++);
    } else if (c == '\\') {
      w.put(*p++);
      w.copyWhile(p, isLetterOrDigit);
    } else if (isDigit(c)) {
      w.style(Literal);
      w.put(*p++);
      w.copyWhile(p, isLetterOrDigit);
    } else if (isPunctuation(c) && c != '$' && c != '@') {
      if (c == '{') ++*depth;
      else if (c == '}') --*depth;
      else if (c == '(' && w.current == Text && lastName) *lastName = Function;
      w.style(Operator);
      w.put(*p++);
    } else {
      if (w.current != Text) {
        lastName = w.out + 1;
        w.marker(Text);
      }
      w.put(*p++);
    }
  }
  return w.finish();
}
