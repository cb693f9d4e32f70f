#pragma once
// A read-only code editor holding a fixed disassembly text (of a file)
// with its own table from lines to addresses: each listed line's address
// stands in the editor's margin (address line-number mode), the text is
// coloured by the disassembly colouring, and breakpoints are set and shown
// by the address of a line, as the disassembly listing keeps them.

#include "LineAddressTable.h"
#include "TolmCodeEdit.h"

#include <QVector>

#include <cstdint>
#include <functional>

class Path;

class DisassemblyCodeEdit2 : public TolmCodeEdit
{
  Q_OBJECT
public:
  DisassemblyCodeEdit2(QWidget *parent, const Path &path);
  ~DisassemblyCodeEdit2() override;

  // The table of the text shown; lines are the editor's (0-based).
  LineAddressTable &addressTable() { return table_; }
  const LineAddressTable &lineAddresses() const { return table_; }
  // Puts the text into the read-only buffer (no undo).
  void setListing(const QStringList &lines);

  // The table's address of a line (0-based), -1 when it has none.
  qint64 lineAddress(int line) const override;
  // Marks the line of the instruction (or data) at the address as the
  // execution line and puts the caret there; false when no line holds it.
  bool locateAddress(uint32_t address);

  // Breakpoints of a line, by its address as the expression "0x" and the
  // address in lower-case hexadecimal: -1 without an address; else what
  // the breakpoint list answers (1 none without one installed).
  int breakpointState(int line, bool *trace = nullptr) override;
  // Sets the breakpoint at the line's address to the state (making one for
  // 2), kept under the listing's name "disassembly".
  void setBreakpointState(int line, int state) override;

  // The breakpoint list, installed by the IDE: the state of the breakpoint
  // at an address expression, and setting one at (file, line, expression).
  struct AddressBreakpoints
  {
    std::function<int(const QString &expression, bool *trace)> state;
    std::function<void(const QString &file, int line, const QString &expression, int state)> set;
  };
  static AddressBreakpoints &addressBreakpoints();
  static QString addressExpression(uint32_t address);

  // The colours of a line's characters: instruction, label, rule and
  // source lines by the disassembly colouring; data listings plain.
  QVector<QRgb> lineColours(int line, const QString &displayText) const;

private:
  LineAddressTable table_;
};
