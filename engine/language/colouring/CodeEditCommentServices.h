#pragma once
// What several scanners share: the comment tags (FIXME, ATTENTION and LINT
// words, read from the settings the first time a scanner looks for one and
// kept until the program ends) and the spelling of comment and mark-up text.

#include "CodeEditColourParser.h"

#include <QByteArray>
#include <QStringList>

// The process-wide spell checker the code editor installs; absent by default.
class CodeEditSpellChecker {
public:
  virtual ~CodeEditSpellChecker() = default;
  // 0 when the word (8-bit text) is misspelt, non-zero otherwise.
  virtual int spell(const QByteArray &word) = 0;
};

class CodeEditCommentServices {
public:
  // The installed spell checker, or null; installing returns the previous one.
  static CodeEditSpellChecker *spellChecker();
  static CodeEditSpellChecker *setSpellChecker(CodeEditSpellChecker *checker);

  // The tag lists; loaded from "Text Editor/FIXME Tags", "Text Editor/ATTENTION
  // Tags" and "Text Editor/LINT Tags" on first use.
  static const QStringList &tags(int list);
  // Sets the lists as if they had been loaded (a program without settings,
  // and tests).
  static void setTags(const QStringList &fixme, const QStringList &attention, const QStringList &lint);
  // Whether spelling is checked at all: settings exist, "Text Editor/Spell
  // Checking" is on and a spell checker is installed.
  static bool spellingActive();
  // Overrides the setting (tests and programs without settings): -1 reads the
  // setting, 0 off, 1 on.
  static void setSpellCheckingSetting(int on);

  // At p: a tag word of one of the lists is written as marker 10, 11 or 12,
  // the word, marker `back`; otherwise nothing is written.
  static void commentTag(const unsigned short *&p, ColourWriter &w, int back);
  // At p, a letter below 255: copies the spelling word (letters and
  // apostrophes below 255), between the misspelt flag markers when the
  // spell checker rejects it.
  static void spellingWord(const unsigned short *&p, ColourWriter &w);
  // The same, stopping before a "*/" (documentation comments).
  static void spellingWord(const unsigned short *&p, ColourWriter &w, bool stopAtCommentEnd);
};
