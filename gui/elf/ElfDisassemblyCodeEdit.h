#pragma once
// The read-only editor of an ELF executable or object file: its sections as
// text (disassembly and data listings), with the address of every listing
// line in the line-address table.  Reloading rebuilds the text.

#include "CodeEdit.h"
#include "ElfDisassemblyText.h"
#include "LineAddressTable.h"

#include <functional>

class ElfDisassemblyCodeEdit : public CodeEdit
{
  Q_OBJECT
public:
  ElfDisassemblyCodeEdit(QWidget *parent, const QString &path);

  const QString &path() const { return path_; }
  const LineAddressTable &lineAddresses() const { return table_; }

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

  // Marks the line of the instruction (or data) at the address as the
  // execution line and puts the caret there; false when no line holds it.
  bool locateAddress(uint32_t address);

  // The colours of a line's characters as the editor paints them: an
  // instruction line's address and opcode column in the disassembly style
  // and its text as the disassembly colouring gives it, labels, rules and
  // source lines by the same colouring; data listings plain.
  QVector<QRgb> lineColours(int line, const QString &displayText) const;

private:
  QString path_;
  LineAddressTable table_;
};
