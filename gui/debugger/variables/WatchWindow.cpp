/*
 * Holds the user's watch expressions as rows and feeds them from four sides: typed names,
 * addWatch, the debugger's updates and a saved session. Changes made by code also raise
 * itemChanged, so renaming_ is set around them and renamedItem then ignores the signal.
 * updateDisplay serves a running or stopped program, while a timer set by the combo box refreshes
 * the values when the program isn't stopped. The watches outlive a debug session: reset clears the
 * values and keeps the expressions.
 */
#include "WatchWindow.h"

#include "DebugWindowHost.h"
#include "ParserException.h"
#include "VariableViewItem.h"
#include "WatchExpressionCheck.h"
#include "WatchVariableView.h"
#include "WidgetStrip.h"

#include <QComboBox>
#include <QDir>
#include <QPointer>

namespace {
// Becomes null by itself when the window is destroyed, so no destructor has to clear it.
QPointer<WatchWindow> active;
// Runs parallel to kEntries, in milliseconds: entry 1, "Twice a Second", is 500. Both tables and
// the range check in comboActivated must change together.
const int kIntervals[] = {0, 500, 1000, 2000, 3000, 4000, 5000};
const char *const kEntries[] = {"Never",       "Twice a Second", "Each Second", "Two Seconds",
                                "Three Seconds", "Four Seconds", "Five Seconds"};
} // namespace

WatchWindow::WatchWindow(DebugWindowHost *host, QWidget *parent, int number)
  : VariableWindow(host, QStringLiteral("Watch &%1").arg(number), QStringLiteral("Watch%1Window").arg(number), parent,
                   QStringLiteral("$ide_watch_window")),
    watches_(new WatchVariableView(host, this))
{
  // Must come before ensureEmptyRow below, which adds nothing while this is off.
  watches_->setKeepsEmptyRow(true);
  updateTimer_.setObjectName(QStringLiteral("watch-window-update-timer"));
  connect(&updateTimer_, &QTimer::timeout, this, &WatchWindow::timerUpdate);
  // Called from this constructor's body, so the virtual createToolStrip it runs is the one of this
  // class, with the combo box.
  setVariableView(watches_, QString());
  connect(watches_, &QTreeWidget::itemChanged, this, &WatchWindow::renamedItem);
  connect(watches_, &QTreeWidget::itemClicked, this, &WatchWindow::clickedItem);
  watches_->ensureEmptyRow();
}

WatchWindow *WatchWindow::activeWatchWindow() { return active; }

void WatchWindow::createToolStrip()
{
  if (WidgetStrip *strip = toolStrip()) {
    frequency_ = new QComboBox(strip);
    frequency_->setObjectName(QStringLiteral("watch-window-update-frequency-combo:flat"));
    frequency_->setToolTip(QStringLiteral("Real time update frequency"));
    for (const char *entry : kEntries)
      frequency_->addItem(QString::fromLatin1(entry));
    connect(frequency_, QOverload<int>::of(&QComboBox::activated), this, &WatchWindow::comboActivated);
    strip->addWidget(frequency_);
    strip->addSeparator();
  }
  // Called last, so that the view's buttons come after the combo box and the separator.
  VariableWindow::createToolStrip();
}

QString WatchWindow::defaultDockSite(const QString &perspective) const
{
  return caption() == QLatin1String("Watch 1") && perspective == QLatin1String("Debug") ? QStringLiteral("*DockRightMiddle")
                                                                                       : QStringLiteral("DockRightMiddle");
}

// Lists the expression as a new top-level row. Blank text is ignored, and an expression already
// watched only has its row made current.
void WatchWindow::addWatch(const QString &file, int line, const QString &name, const QString &expression)
{
  if (expression.trimmed().isEmpty())
    return;
  if (VariableViewItem *row = watches_->findTopLevel(expression)) {
    watches_->setCurrentItem(row);
    return;
  }
  // The rows the listing makes or fills are no edits of the user's.
  const bool wasRenaming = renaming_;
  renaming_ = true;
  // Puts back the earlier value, not false, on every way out: renamedItem calls this with the flag
  // already set and still needs it set afterwards.
  struct Restore
  {
    bool &flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{renaming_, wasRenaming};
  EvaluationContext context = watches_->frameContext();
  context.sourceFile = file;
  context.line = line;
  const QString effect = WatchExpressionCheck::sideEffect(expression);
  // The new watch belongs at the top level, whatever row was the parent last.
  watches_->setCurrentParent(nullptr);
  try {
    // Thrown here so that a refused expression takes the same path as one the debugger rejects and
    // ends as an error row.
    if (!effect.isEmpty())
      throw ParserException(QStringLiteral("not evaluated: '%1' would change the program").arg(effect));
    watches_->evaluateInto(context, name, expression);
  } catch (const ParserException &e) {
    // The watch stays, with the reason it shows no value.
    VariableViewItem *row = nullptr;
    // A nameless row is filled before a new one is made; this is also how a row cleared by
    // renamedItem can take the error.
    for (VariableViewItem *r : watches_->topLevelRows())
      if (r->text(0).isEmpty()) {
        row = r;
        break;
      }
    if (!row)
      row = new VariableViewItem(watches_, nullptr);
    row->empty();
    row->setText(0, name);
    row->setText(1, e.message());
    row->state = VariableViewItem::Error;
    row->fileContext = Path(file);
    row->lineContext = line;
    row->expression = expression;
    // The row was emptied to radix -1 and passes through no listing here, so the default is set by
    // hand.
    row->radix = watches_->defaultRadix();
    row->setFlags(row->flags() | Qt::ItemIsEditable);
  }
  // Covers the row made by a successful listing, so that its name can be edited.
  for (VariableViewItem *row : watches_->topLevelRows())
    if (row->expression == expression)
      row->setFlags(row->flags() | Qt::ItemIsEditable);
  watches_->ensureEmptyRow();
  watches_->selectionChanged();
}

// Removes the first row with this name, as shown in the first column, not by its expression.
void WatchWindow::removeWatch(const QString &name)
{
  for (VariableViewItem *row : watches_->topLevelRows())
    if (row->text(0) == name) {
      VariableView::markStale(row, true);
      watches_->deleteStale(nullptr);
      // The loop runs over a list of pointers and the row is now deleted, so it must end here.
      break;
    }
  watches_->selectionChanged();
}

QStringList WatchWindow::watchedExpressions() const
{
  QStringList list;
  for (VariableViewItem *row : watches_->topLevelRows())
    if (!row->text(0).isEmpty())
      list << row->expression;
  return list;
}

// Handles an edited name of a top-level row: an empty name removes the watch, a name already
// watched is refused, and any other text replaces the expression.
void WatchWindow::renamedItem(QTreeWidgetItem *item, int column)
{
  auto *row = dynamic_cast<VariableViewItem *>(item);
  if (renaming_ || !row || column != 0 || row->QTreeWidgetItem::parent())
    return;
  const QString text = row->text(0).trimmed();
  // itemChanged also comes for changes that leave the text alone, such as flags; those must not
  // evaluate the watch again.
  if (text == row->expression && !text.isEmpty())
    return;
  renaming_ = true;
  if (text.isEmpty()) {
    // A row without an expression is the one for typing and stays.
    if (!row->expression.isEmpty()) {
      VariableView::markStale(row, true);
      watches_->deleteStale(nullptr);
    }
  } else if (VariableViewItem *other = watches_->findTopLevel(text); other && other != row) {
    watches_->setCurrentItem(other);
    // The edited row gets back the name it had when it was clicked (its
    // own expression when it was never clicked).
    row->setText(0, !lastClickedName_.isEmpty() || row->expression.isEmpty() ? lastClickedName_ : row->expression);
    if (host())
      host()->showError(QStringLiteral("'%1' already watched").arg(text));
  } else {
    // The old expression's children go first, then the row is made nameless and offered as the
    // spare, so the new watch can take over its place. The spare is withdrawn right after, or a
    // later listing could reuse a row in use.
    VariableView::markStale(row, false);
    watches_->deleteStale(row);
    row->setText(0, QString());
    row->expression.clear();
    watches_->setSpareItem(row);
    // File and line are passed on, so the new expression is evaluated where the old one was.
    addWatch(row->fileContext.toString(), row->lineContext, text, text);
    watches_->setSpareItem(nullptr);
  }
  watches_->ensureEmptyRow();
  renaming_ = false;
}

void WatchWindow::clickedItem(QTreeWidgetItem *item, int)
{
  if (item)
    lastClickedName_ = item->text(0);
}

void WatchWindow::updateDisplay()
{
  // Without a host the state counts as idle, and the rows are left alone.
  const int s = host() ? host()->state() : DebugWindowHost::Idle;
  if (s != DebugWindowHost::Running && s != DebugWindowHost::Stopped)
    return;
  renaming_ = true;
  watches_->update(watches_->frameContext());
  renaming_ = false;
  // The window updated last is the active one; a timer refresh doesn't change that.
  active = this;
}

void WatchWindow::timerUpdate()
{
  // A stopped program is left to updateDisplay, and a hidden window costs no evaluation. There is
  // no current frame here, so the context is empty except for the file and line that update takes
  // from each row.
  if (host() && host()->state() != DebugWindowHost::Stopped && isVisible()) {
    renaming_ = true;
    watches_->update(EvaluationContext());
    renaming_ = false;
  }
}

void WatchWindow::comboActivated(int index)
{
  // Stopped first, so that "Never" (index 0) or no entry (-1) leaves the timer off. Index 2 starts
  // it at 1000 ms.
  updateTimer_.stop();
  if (index >= 1 && index <= 6)
    updateTimer_.start(kIntervals[index]);
}

void WatchWindow::start(ProjectElement *, const QString &)
{
  // reset stopped the timer and restoreSession sets the combo without raising activated, so the
  // chosen entry is put into effect here.
  if (frequency_)
    comboActivated(frequency_->currentIndex());
}

void WatchWindow::reset()
{
  updateTimer_.stop();
  // The watches stay, without values, until the next session shows them.
  renaming_ = true;
  for (VariableViewItem *row : watches_->topLevelRows()) {
    if (row->text(0).isEmpty())
      continue;
    for (int i = row->childCount() - 1; i >= 0; --i)
      delete row->child(i);
    for (int c = 1; c < 5; ++c)
      row->setText(c, QString());
    row->markUnchanged();
    row->value = ExpressionValue();
  }
  renaming_ = false;
}

void WatchWindow::editorLinesChanged(const QString &file, int line, int delta)
{
  for (VariableViewItem *row : watches_->topLevelRows()) {
    if (row->text(0).isEmpty() || !(row->fileContext == Path(file)))
      continue;
    if (delta > 0) {
      if (row->lineContext >= line)
        row->lineContext += delta;
    } else {
      const int removed = -delta;
      if (row->lineContext >= line && row->lineContext < line + removed)
        row->state = VariableViewItem::Stale;
      else if (row->lineContext >= line + removed)
        row->lineContext -= removed;
    }
  }
}

void WatchWindow::saveSession(QDomElement &parent, QDomDocument &document, const QString &sessionDirectory) const
{
  QDomElement watches = document.createElement(QStringLiteral("Watches"));
  watches.setAttribute(QStringLiteral("active"), active == this ? QStringLiteral("1") : QStringLiteral("0"));
  watches.setAttribute(QStringLiteral("update"), frequency_ ? frequency_->currentText() : QStringLiteral("Never"));
  // File names are written relative to the session directory, so the session can move together
  // with its sources.
  const QDir directory(sessionDirectory);
  for (VariableViewItem *row : watches_->topLevelRows()) {
    // The row for typing is not saved.
    if (row->text(0).isEmpty())
      continue;
    QDomElement w = document.createElement(QStringLiteral("Watchpoint"));
    const QString file = row->fileContext.toString();
    w.setAttribute(QStringLiteral("filename"), file.isEmpty() ? QString() : directory.relativeFilePath(file));
    w.setAttribute(QStringLiteral("linenumber"), QString::number(row->lineContext));
    w.setAttribute(QStringLiteral("name"), row->text(0));
    w.setAttribute(QStringLiteral("expression"), row->expression);
    w.setAttribute(QStringLiteral("radix"), QString::number(row->radix));
    w.setAttribute(QStringLiteral("numelements"), QString::number(row->elementCount));
    w.setAttribute(QStringLiteral("evalMode"), QString::number(row->displayMode));
    w.setAttribute(QStringLiteral("list"), row->nextField);
    watches.appendChild(w);
  }
  parent.appendChild(watches);
}

void WatchWindow::restoreSession(const QDomElement &parent, const QString &sessionDirectory)
{
  // Accepts the Watches element itself or its parent. Without either, the rows present stay as
  // they are.
  const QDomElement watches = parent.tagName() == QLatin1String("Watches")
                                ? parent
                                : parent.firstChildElement(QStringLiteral("Watches"));
  if (watches.isNull())
    return;
  renaming_ = true;
  // The saved watches replace the present ones and are not merged with them.
  for (VariableViewItem *row : watches_->topLevelRows())
    VariableView::markStale(row, true);
  watches_->deleteStale(nullptr);
  const QDir directory(sessionDirectory);
  // Each row goes after the one before it, which keeps the saved order.
  QTreeWidgetItem *last = nullptr;
  for (QDomElement w = watches.firstChildElement(QStringLiteral("Watchpoint")); !w.isNull();
       w = w.nextSiblingElement(QStringLiteral("Watchpoint"))) {
    const QString name = w.attribute(QStringLiteral("name"));
    // A missing expression attribute falls back to the name.
    const QString expression = w.attribute(QStringLiteral("expression"), name);
    if (name.isEmpty() || expression.isEmpty())
      continue;
    // Read back as rows; nothing is evaluated until the next update, and
    // then only what has no side effects.
    auto *row = new VariableViewItem(watches_, last);
    last = row;
    row->setText(0, name);
    row->expression = expression;
    const QString file = w.attribute(QStringLiteral("filename"));
    // Undoes the relative path of saveSession: "../src/a.c" under "/p/ide" becomes "/p/src/a.c".
    // An empty name stays empty and doesn't turn into the directory.
    row->fileContext = Path(file.isEmpty() ? QString() : QDir::cleanPath(directory.absoluteFilePath(file)));
    row->lineContext = w.attribute(QStringLiteral("linenumber")).toInt();
    bool ok = false;
    const int radix = w.attribute(QStringLiteral("radix")).toInt(&ok);
    // "0" (and no radix) is the default radix.
    row->radix = ok && radix != 0 ? radix : -1;
    row->elementCount = w.attribute(QStringLiteral("numelements")).toUInt();
    row->displayMode = w.attribute(QStringLiteral("evalMode")).toInt();
    row->nextField = w.attribute(QStringLiteral("list"));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    if (WatchExpressionCheck::hasSideEffects(expression)) {
      row->state = VariableViewItem::Error;
      row->setText(1, QStringLiteral("not evaluated: '%1' would change the program")
                        .arg(WatchExpressionCheck::sideEffect(expression)));
    }
  }
  watches_->ensureEmptyRow();
  // Without "update" the combo keeps its entry.
  if (frequency_ && watches.hasAttribute(QStringLiteral("update"))) {
    // An unknown entry gives -1 and leaves the combo alone. Setting the index doesn't start the
    // timer; start does.
    const int index = frequency_->findText(watches.attribute(QStringLiteral("update")));
    if (index >= 0)
      frequency_->setCurrentIndex(index);
  }
  if (watches.attribute(QStringLiteral("active")) == QLatin1String("1"))
    active = this;
  renaming_ = false;
}
