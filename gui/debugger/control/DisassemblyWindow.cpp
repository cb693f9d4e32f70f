#include "DisassemblyWindow.h"

#include "DebugWindowHost.h"
#include "EvaluationContext.h"
#include "GUIBuilder.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

DisassemblyView::DisassemblyView(QWidget *parent) : QPlainTextEdit(parent)
{
  setReadOnly(true);
  // Read-only, as a code editor is: the caret still moves with the keys,
  // so that its line can be chosen for the listing's commands.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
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

void DisassemblyView::keyPressEvent(QKeyEvent *event)
{
  const int line = textCursor().blockNumber();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
  const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
  if (plain && ((up && line == 0) || (down && line == document()->blockCount() - 1))) {
    emit edgeReached(up);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DisassemblyView::contextMenuEvent(QContextMenuEvent *event)
{
  // The click's line becomes the caret line the commands act on.
  setTextCursor(cursorForPosition(event->pos()));
  emit contextMenuWanted(event->globalPos());
  event->accept();
}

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
  // The field names where the listing's caret is.
  connect(view_, &DisassemblyView::finished, this, &DisassemblyWindow::updateLocation);
  connect(view_, &QPlainTextEdit::cursorPositionChanged, this, &DisassemblyWindow::updateLocation);
  connect(view_, &DisassemblyView::edgeReached, this, &DisassemblyWindow::extendListing);
  connect(view_, &DisassemblyView::contextMenuWanted, this, [this](const QPoint &at) {
    std::unique_ptr<QMenu> menu(contextMenu(this));
    if (menu)
      menu->exec(at);
  });
}

QMenu *DisassemblyWindow::contextMenu(QWidget *parent)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    return nullptr;
  auto *menu = new QMenu(parent);
  auto shared = [menu](const char *name) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      menu->addAction(action);
  };
  shared("BreakpointToggle");
  if (host_->state() == DebugWindowHost::Stopped) {
    shared("Debug.RunToCursor");
    shared("Debug.SetNextStatement");
  }
  const QStringList modes = d->disassemblyModes();
  if (!modes.isEmpty()) {
    QMenu *sub = menu->addMenu(QStringLiteral("Disassembl&y Mode"));
    auto *group = new QActionGroup(sub);
    const QString current = d->disassemblyMode();
    for (int i = 0; i < modes.size(); ++i) {
      QAction *mode = sub->addAction(modes[i]);
      mode->setCheckable(true);
      mode->setChecked(modes[i] == current);
      group->addAction(mode);
      connect(mode, &QAction::triggered, this, [this, i] { changeMode(i); });
    }
  }
  menu->addAction(QStringLiteral("Refresh"), this, &DisassemblyWindow::refreshDisassembly);
  return menu;
}

void DisassemblyWindow::changeMode(int index)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    return;
  const QStringList modes = d->disassemblyModes();
  if (index < 0 || index >= modes.size())
    return;
  d->setDisassemblyMode(modes[index]);
  refreshDisassembly();
}

void DisassemblyWindow::refreshDisassembly()
{
  // The debugger lists the code again (memory and settings may have
  // changed since its listing was made).
  // The range shown stays: only its listing is made again.
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || !view_->isLocationSet())
    return;
  d->clearDisassemblyCache();
  list(view_, view_->location());
}

void DisassemblyWindow::extendListing(bool up)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || !view_->isLocationSet())
    return;
  const int caretLine = view_->textCursor().blockNumber() + 1;
  const int before = view_->document()->blockCount();
  uint32_t caretAddress = SymbolicDebuggerInterface::noAddress;
  for (int line = caretLine; line <= before && caretAddress == SymbolicDebuggerInterface::noAddress; ++line)
    caretAddress = d->disassemblyAddressOf(line);
  d->extendDisassemblyRange(up);
  list(view_, view_->location());
  // Back to the instruction the caret was on, then one line on when there
  // is more now.
  int line = caretAddress == SymbolicDebuggerInterface::noAddress ? 0 : d->disassemblyLineOf(caretAddress);
  if (line <= 0)
    return;
  line += up ? -1 : 1;
  const QTextBlock block = view_->document()->findBlockByNumber(qBound(0, line - 1, view_->document()->blockCount() - 1));
  view_->setTextCursor(QTextCursor(block));
  view_->ensureCursorVisible();
}

QString DisassemblyWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Debug") ? QStringLiteral("*DockLeftTop") : QStringLiteral("DockLeftTop");
}

void DisassemblyWindow::updateLocation()
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d)
    return;
  // The first line with an address from the caret line down.
  const int lines = view_->document()->blockCount();
  uint32_t address = SymbolicDebuggerInterface::noAddress;
  for (int line = view_->textCursor().blockNumber() + 1; line <= lines; ++line)
    if ((address = d->disassemblyAddressOf(line)) != SymbolicDebuggerInterface::noAddress)
      break;
  if (address == SymbolicDebuggerInterface::noAddress)
    return;
  QString name;
  uint32_t start = 0;
  if ((!d->functionAt(address, name, start) && !d->dataSymbolAt(address, name, start)) || name.isEmpty() ||
      start > address) {
    locate_->setText(QStringLiteral("0x") + QString::number(address, 16));
    return;
  }
  // A Thumb function's value has bit 0 set; its code starts at the even
  // address.
  if (!(address & 1u) && (start & 1u))
    start &= ~1u;
  locate_->setText(address == start ? name : name + QStringLiteral(" + 0x") + QString::number(address - start, 16));
}

void DisassemblyWindow::showAddress(DisassemblyView *view, uint32_t address, int line)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || !view)
    return;
  d->setDisassemblyRange(address);
  view->setLocation(address, line);
  list(view, address);
}

void DisassemblyWindow::list(DisassemblyView *view, uint32_t address)
{
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  if (!d || !view)
    return;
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
