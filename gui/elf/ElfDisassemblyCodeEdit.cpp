#include "ElfDisassemblyCodeEdit.h"

#include "CodeEditDocument.h"
#include "DisassemblyCodeEditParser.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "HException.h"
#include "Path.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QFileInfo>

namespace
{
ElfDisassemblyText::HeaderWriter &headerWriter()
{
  static ElfDisassemblyText::HeaderWriter w;
  return w;
}
ElfDisassemblyText::SectionDisassembler &sectionDisassembler()
{
  static ElfDisassemblyText::SectionDisassembler d;
  return d;
}
ElfDisassemblyCodeEdit::ErrorReporter &errorReporter()
{
  static ElfDisassemblyCodeEdit::ErrorReporter r;
  return r;
}
ElfDisassemblyCodeEdit::FileOpener &fileOpener()
{
  static ElfDisassemblyCodeEdit::FileOpener o;
  return o;
}
ElfDisassemblyCodeEdit::FileCloser &fileCloser()
{
  static ElfDisassemblyCodeEdit::FileCloser c;
  return c;
}
}

void ElfDisassemblyCodeEdit::setFileSource(FileOpener opener, FileCloser closer)
{
  fileOpener() = std::move(opener);
  fileCloser() = std::move(closer);
}

bool ElfDisassemblyCodeEdit::isStale() const
{
  const QFileInfo info(path_);
  return info.exists() && info.lastModified() != builtFrom_;
}

void ElfDisassemblyCodeEdit::setHeaderWriter(ElfDisassemblyText::HeaderWriter writer)
{
  headerWriter() = std::move(writer);
}
void ElfDisassemblyCodeEdit::setSectionDisassembler(ElfDisassemblyText::SectionDisassembler disassembler)
{
  sectionDisassembler() = std::move(disassembler);
}
void ElfDisassemblyCodeEdit::setErrorReporter(ErrorReporter reporter)
{
  errorReporter() = std::move(reporter);
}

ElfDisassemblyCodeEdit::ElfDisassemblyCodeEdit(QWidget *parent, const QString &path)
  : DisassemblyCodeEdit2(parent, Path(path)), path_(path)
{
  setWindowTitle(QFileInfo(path).fileName());
}

bool ElfDisassemblyCodeEdit::fill(bool reportErrors)
{
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QStringList lines;
  bool ok = true;
  builtFrom_ = QFileInfo(path_).lastModified();
  try {
    ElfDwarfFile *shared = fileOpener() ? fileOpener()(path_) : nullptr;
    if (shared && shared->elfFile()) {
      try {
        ElfDisassemblyText::build(*shared->elfFile(), headerWriter(), sectionDisassembler(), lines, addressTable());
      } catch (...) {
        if (fileCloser())
          fileCloser()(shared);
        throw;
      }
      if (fileCloser())
        fileCloser()(shared);
    } else {
      ElfFile file;
      file.load(Path(path_));
      ElfDisassemblyText::build(file, headerWriter(), sectionDisassembler(), lines, addressTable());
    }
  } catch (const HException &e) {
    ok = false;
    lines.clear();
    addressTable().clear();
    if (reportErrors) {
      const QString text = QString::fromStdString(e.text());
      if (errorReporter())
        errorReporter()(QStringLiteral("Error disassembling"), text);
      else
        TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Morvalen for ARM"),
                            QStringLiteral("Error disassembling"), text, TolmDialog::Ok);
    }
  }
  // Rules drawn solid, as the colouring shows them.
  for (QString &line : lines)
    if (line.startsWith(QLatin1String("---")))
      line = DisassemblyCodeEditParser::displayText(line);
  setListing(lines);
  QApplication::restoreOverrideCursor();
  return ok;
}

bool ElfDisassemblyCodeEdit::reload()
{
  return fill(false);
}
