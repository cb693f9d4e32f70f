#pragma once
// The base of every colouring scanner.  A scanner turns one line into the
// marked-up line the editor paints: every character of the line once and in
// order, with style markers (0xFDD0 followed by a code) between them, ended
// by 0 (a 0 that is not a marker's code).  Codes 0..25 select a colour-scheme style; a code whose low byte is
// 0x1B adds the flag bits code & 0xFF00 (misspelt, bold, italic, line
// highlight), one whose low byte is 0x1C removes them.
//
// The scanner carries an integer state from the end of one line to the
// start of the next (0: nothing open); the caller stores it per line, sets
// it before each call and reads it afterwards.  parseLine must depend only
// on the state, the text, the word lists and the settings.  The output
// buffer holds at least 5 * length + 3 units; no scanner writes more.

#include "CodeEditParser.h"

#include <QString>
#include <QStringList>

namespace Colour {
enum : unsigned short {
  Marker = 0xFDD0,
  Text = 0,
  Literal = 1,
  Comment = 2,
  Keyword = 3,
  Disassembly = 4,
  XMLMarkup = 5,
  Preprocessor = 6,
  Operator = 7,
  Register = 8,
  Function = 9,
  Fixme = 10,
  Attention = 11,
  Lint = 12,
  DocGenKeyword = 13,
  DocGenArgument = 14,
  DocGenCode = 15,
  XMLAttribute = 16,
  // Flag markers.
  MisspeltOn = 0x011B,
  MisspeltOff = 0x011C,
  BoldOn = 0x021B,
  ItalicOn = 0x041B,
  LineHighlight = 0x081B
};

// Character classes the scanners share: only characters below 255 take
// part in words, numbers and punctuation.
bool isLetter(unsigned short c);
bool isLetterOrDigit(unsigned short c);
bool isDigit(unsigned short c);
bool isSpace(unsigned short c);
// Printable, below 255, and neither a letter, a digit nor white space.
bool isPunctuation(unsigned short c);
inline bool isWordCharacter(unsigned short c) { return c == '_' || isLetterOrDigit(c); }
}

// The output cursor of a scan with its current style.
struct ColourWriter {
  unsigned short *out;
  int current = 0;
  explicit ColourWriter(unsigned short *o, int style = 0) : out(o), current(style) {}
  // A marker only when the style changes.
  void style(int s) {
    if (s != current) marker(s);
  }
  // Always a marker; the style becomes current.
  void marker(int s) {
    *out++ = Colour::Marker;
    *out++ = (unsigned short)s;
    current = s;
  }
  // A flag marker: the style stays.
  void flag(int f) {
    *out++ = Colour::Marker;
    *out++ = (unsigned short)f;
  }
  void put(unsigned short c) { *out++ = c; }
  // Copies from p while the predicate holds and the text lasts.
  template <class F> void copyWhile(const unsigned short *&p, F f) {
    while (*p && f(*p)) *out++ = *p++;
  }
  void copyRest(const unsigned short *&p) {
    while (*p) *out++ = *p++;
  }
  unsigned short *finish() {
    *out = 0;
    return out + 1;
  }
};

class CodeEditColourParser : public CodeEditParser {
public:
  CodeEditColourParser() = default;
  // The lists become the first and the third list.
  CodeEditColourParser(const QStringList &first, const QStringList &third);
  explicit CodeEditColourParser(const QStringList &first);
  ~CodeEditColourParser() override = default;

  // Colours one line: text is the zero-terminated line (null: no text), out
  // the caller's buffer of at least 5 * length + 3 units; *depth gains one
  // for every opening brace of code and loses one for every closing one.
  // Returns the position past the terminating 0 (or null, by scanner).
  virtual unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) = 0;

  // The body of a regular-expression character class naming the brackets.
  virtual QString bracketCharacterClass() const { return QStringLiteral("\\{\\}\\[\\]\\(\\)"); }

  // The editor's entry points.
  void parse(const unsigned short *text, unsigned short *out, int *nestingDelta) override;
  QString bracketList() const override { return bracketCharacterClass(); }

  const QStringList &firstList() const { return lists_[0]; }
  const QStringList &secondList() const { return lists_[1]; }
  const QStringList &thirdList() const { return lists_[2]; }

  // Words the user wants shown as keywords besides the language's own; they
  // are the second list.
  void setUserKeywords(const QStringList &words) { lists_[1] = words; }
  const QStringList &userKeywords() const { return lists_[1]; }

protected:
  QStringList lists_[3];
};

// A readable form of a marked-up line: "{n}" for a style marker, "{+hhhh}" /
// "{-hhhh}" for flag markers (the flag bits in hex), "{?hhhh}" for any other
// code, "{{" for a "{" of the text.
QString colourDump(const unsigned short *markedUp);
// The units of a marked-up line before its terminating 0 (a marker's code
// may itself be 0).
int colourLength(const unsigned short *markedUp);
// The text of a marked-up line without its markers.
QString colourStrip(const unsigned short *markedUp);
