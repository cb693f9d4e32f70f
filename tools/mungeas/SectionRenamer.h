#pragma once

#include <QString>

// Rewrites a compiler's assembly listing so that the code, data, zeroed and
// constant sections (".text", ".data", ".bss", ".rodata") are emitted under
// other names.  Only those four names are renamed; sub-sections such as
// ".text.main" (one section per function) and string pools keep theirs.
class SectionRenamer
{
public:
  SectionRenamer(const QString &code, const QString &data, const QString &zeroed, const QString &constant);

  // The listing with every switch into one of the four sections rewritten.
  QString rename(const QString &listing) const;
  // Whether a name can be written as an assembler section name.
  static bool isValidName(const QString &name);

private:
  QString renameLine(const QString &line) const;

  QString names_[4];
};
