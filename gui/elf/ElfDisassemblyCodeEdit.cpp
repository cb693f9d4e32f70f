#include "ElfDisassemblyCodeEdit.h"

#include "CodeEditDocument.h"
#include "DisassemblyCodeEditParser.h"
#include "ElfFile.h"
#include "HException.h"
#include "Path.h"
#include "TolmDialog.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>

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
  setLineColourer([this](int line, const QString &text) { return lineColours(line, text); });
}

bool ElfDisassemblyCodeEdit::locateAddress(uint32_t address)
{
  uint32_t line = 0;
  if (!table_.lineForAddress(address, &line) || int(line) >= lineCount())
    return false;
  setExecutionLine(int(line));
  document()->setCaret(CodeBufferPosition(int(line), 0));
  ensureCaretVisible(true);
  return true;
}

QVector<QRgb> ElfDisassemblyCodeEdit::lineColours(int line, const QString &displayText) const
{
  QVector<QRgb> out;
  uint32_t address = 0, length = 0;
  const bool listed = line >= 0 && table_.addressForLine(uint32_t(line), &address, &length);
  static const QRegularExpression instruction(QStringLiteral("^[0-9A-F]{8}  \\S"));
  QVector<int> styles;
  if (listed && instruction.match(displayText).hasMatch()) {
    // The address stands where the colouring expects four blanks.
    DisassemblyCodeEditParser::displayText(QStringLiteral("    ") + displayText.mid(10), &styles);
    styles.remove(0, qMin(4, int(styles.size())));
    styles = QVector<int>(10, Colour::Disassembly) + styles;
  } else if (listed) {
    return out;
  } else {
    DisassemblyCodeEditParser::displayText(displayText, &styles);
  }
  QRgb table[17];
  for (int s = 0; s < 17; ++s)
    table[s] = TolmCodeEdit::styleColour(s).rgba();
  out.reserve(displayText.size());
  for (int i = 0; i < displayText.size(); ++i)
    out << table[qBound(0, styles.value(i, 0), 16)];
  return out;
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
  // Rules drawn solid, as the colouring shows them.
  for (QString &line : lines)
    if (line.startsWith(QLatin1String("---")))
      line = DisassemblyCodeEditParser::displayText(line);
  document()->setText(lines.join(QLatin1Char('\n')));
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
  QApplication::restoreOverrideCursor();
  return ok;
}

bool ElfDisassemblyCodeEdit::reload()
{
  return fill(false);
}
