#pragma once
// The read-only editor of an ELF executable or object file: its sections as
// text (disassembly and data listings), with the address of every listing
// line in the line-address table and in the margin.  Reloading rebuilds
// the text.

#include "DisassemblyCodeEdit2.h"
#include "ElfDisassemblyText.h"

#include <functional>

class ElfDisassemblyCodeEdit : public DisassemblyCodeEdit2
{
  Q_OBJECT
public:
  ElfDisassemblyCodeEdit(QWidget *parent, const QString &path);

  const QString &path() const { return path_; }

  // The main window's parts: the header lines and the disassembly of an
  // executable section; the report of an error.
  static void setHeaderWriter(ElfDisassemblyText::HeaderWriter writer);
  static void setSectionDisassembler(ElfDisassemblyText::SectionDisassembler disassembler);
  using ErrorReporter = std::function<void(const QString &heading, const QString &text)>;
  static void setErrorReporter(ErrorReporter reporter);

  // Builds the text; false (an empty text, the error reported when asked)
  // when the file cannot be read.
  bool fill(bool reportErrors);
  bool reload();

private:
  QString path_;
};
