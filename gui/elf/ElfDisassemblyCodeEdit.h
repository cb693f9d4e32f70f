#pragma once
// The read-only editor of an ELF executable or object file: its sections as
// text (disassembly and data listings), with the address of every listing
// line in the line-address table and in the margin.  Reloading rebuilds
// the text.

#include "DisassemblyCodeEdit2.h"
#include "ElfDisassemblyText.h"

#include <QDateTime>

#include <functional>

class ElfDwarfFile;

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
  // Where the file is read from: the opener gives a shared file (opened
  // with the project's loading choices; HException when it cannot be
  // read; null when there is no shared place), the closer gives it back.
  // Without a shared file the file is read on its own.
  using FileOpener = std::function<ElfDwarfFile *(const QString &path)>;
  using FileCloser = std::function<void(ElfDwarfFile *file)>;
  static void setFileSource(FileOpener opener, FileCloser closer);

  // Builds the text; false (an empty text, the error reported when asked)
  // when the file cannot be read.
  bool fill(bool reportErrors);
  bool reload();
  // Whether the file on disk is no longer the one the text was built from.
  bool isStale() const;

private:
  QString path_;
  QDateTime builtFrom_;
};
