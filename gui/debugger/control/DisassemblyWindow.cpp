#include "DisassemblyWindow.h"

#include "DebugWindowHost.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

DisassemblyView::DisassemblyView(QWidget *parent) : QPlainTextEdit(parent)
{
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(9);
  setFont(font);
}

void DisassemblyView::setLocation(uint32_t address, int line)
{
  address_ = address;
  located_ = line;
  locationSet_ = true;
}

void DisassemblyView::setListing(const QStringList &lines, int locatedLine)
{
  setPlainText(lines.join(QLatin1Char('\n')));
  located_ = locatedLine;
  QList<QTextEdit::ExtraSelection> marks;
  if (locatedLine > 0) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(document()->findBlockByNumber(locatedLine - 1));
    mark.format.setBackground(QColor(255, 238, 150));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    marks << mark;
    setTextCursor(mark.cursor);
    centerCursor();
  }
  setExtraSelections(marks);
  emit finished();
}

QStringList DisassemblyView::lines() const { return toPlainText().split(QLatin1Char('\n')); }

DisassemblyWindow::DisassemblyWindow(DebugWindowHost *host, QWidget *parent)
  : TolmDockWindow(QStringLiteral("Disassembly"), QStringLiteral("DisassemblyWindow"), parent,
                   QStringLiteral("$ide_disassembly_window")),
    host_(host)
{
  setObjectName(QStringLiteral("DisassemblyWindow"));
  WidgetStrip *strip = toolStrip();
  locate_ = new TolmLineEdit(strip, QStringLiteral("DisassemblyLocateEdit:flat"));
  locate_->setPlaceholderText(QStringLiteral("Location"));
  locate_->setClearButtonEnabled(true);
  strip->addWidget(locate_, 1);
  view_ = new DisassemblyView(this);
  mainLayout()->addWidget(view_, 100);
  setFocusProxy(view_);
  connect(locate_, &QLineEdit::returnPressed, this, &DisassemblyWindow::locate);
}

QString DisassemblyWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Debug") ? QStringLiteral("*DockLeftTop") : QStringLiteral("DockLeftTop");
}

void DisassemblyWindow::updateLocation() { locate_->setPlaceholderText(QStringLiteral("Location")); }

void DisassemblyWindow::showAddress(DisassemblyView *view, uint32_t address, int line)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || !view)
    return;
  d->setDisassemblyRange(address);
  view->setLocation(address, line);
  // Instruction lines lead with their address, as a margin would show it.
  QStringList lines = d->disassembly();
  for (int i = 0; i < lines.size(); ++i) {
    const uint32_t at = d->disassemblyAddressOf(i + 1);
    lines[i] = (at == SymbolicDebuggerInterface::noAddress ? QString(10, QLatin1Char(' '))
                                                           : QStringLiteral("%1  ").arg(at, 8, 16, QLatin1Char('0')).toUpper()) +
               lines[i];
  }
  view->setListing(lines, d->disassemblyLineOf(address));
}

void DisassemblyWindow::locate()
{
  const QString text = locate_->text().simplified();
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!text.isEmpty() && d) {
    EvaluationContext context;
    if (host_->state() == DebugWindowHost::Stopped && host_->currentCallFrame() >= 0)
      context.frame = d->frame(host_->currentCallFrame());
    try {
      ExpressionValue value;
      if (d->evaluate(context, text, value))
        showAddress(view_, uint32_t(value.toRawBits()), 0);
    } catch (const ParserException &) {
      // Not an address: the view stays as it was.
    }
  }
  locate_->selectAll();
  view_->setFocus();
}
