#include "ElfDisassemblyCodeEdit.h"

#include "CodeEditDocument.h"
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

ElfDisassemblyCodeEdit::ElfDisassemblyCodeEdit(QWidget *parent, const QString &path) : CodeEdit(parent), path_(path)
{
  setWindowTitle(QFileInfo(path).fileName());
}

bool ElfDisassemblyCodeEdit::fill(bool reportErrors)
{
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QStringList lines;
  bool ok = true;
  try {
    ElfFile file;
    file.load(Path(path_));
    ElfDisassemblyText::build(file, headerWriter(), sectionDisassembler(), lines, table_);
  } catch (const HException &e) {
    ok = false;
    lines.clear();
    table_.clear();
    if (reportErrors) {
      const QString text = QString::fromStdString(e.text());
      if (errorReporter())
        errorReporter()(QStringLiteral("Error disassembling"), text);
      else
        TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Morvalen for ARM"),
                            QStringLiteral("Error disassembling"), text, TolmDialog::Ok);
    }
  }
  document()->setText(lines.join(QLatin1Char('\n')));
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
  QApplication::restoreOverrideCursor();
  return ok;
}

bool ElfDisassemblyCodeEdit::reload()
{
  return fill(false);
}
