#pragma once
// The spell checker of the editors over a MySpell dictionary (an ".aff" and
// a ".dic" file, read through hunspell).  Words come as 8-bit text and are
// converted to the dictionary's own encoding before they are looked up.

#include "CodeEditCommentServices.h"

#include <QString>

struct Hunhandle;

class MySpellChecker : public CodeEditSpellChecker
{
public:
  MySpellChecker(const QString &affixFile, const QString &dictionaryFile);
  ~MySpellChecker() override;
  MySpellChecker(const MySpellChecker &) = delete;
  MySpellChecker &operator=(const MySpellChecker &) = delete;

  // Whether both files were read; a checker without them knows no word.
  bool isLoaded() const { return handle_ != nullptr; }
  int spell(const QByteArray &word) override;

  // The editors' checker over "bin/en_us.aff" and "bin/en_us.dic" of the
  // installation, installed once for the program's life.  Without those
  // files no checker is installed and nothing is marked misspelt.
  static void installForEditors(const QString &installDirectory);

private:
  Hunhandle *handle_ = nullptr;
  bool utf8_ = false;
};
