/*
 * Shows the threads of a stopped program as the project's own script describes them.
 * setProjectScript picks or makes the project's Script record, loads the script into a context and
 * sets up the columns through its init(); updateDisplay runs its update() while the debugger is
 * stopped. Rows come in through addQueueRow and addThreadRow, and switchToThread gives the chosen
 * row's registers to the debugger. The methods share current_, its context, and rows_, lastQueue_
 * and lastTop_, which point at items the list owns. start() turns updates on and reset() turns
 * them off.
 */
#include "ThreadsWindow.h"

#include "DebugWindowHost.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeError.h"
#include "SymbolicDebuggerInterface.h"
#include "ThreadsWindowScriptObjectClass.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include <climits>

namespace
{
// A script run stops after this many steps.
class ThreadsWindowESContext : public ESContext
{
public:
  int steps = 0;
  bool keepRunning() override { return ++steps <= 999999; }
};

// Matches the start of the state text, case included, so a longer text beginning with "wait" still
// gets the red dot; an unknown state stays grey.
QPixmap stateIcon(const QString &state)
{
  QColor c(150, 150, 150);
  if (state.startsWith(QLatin1String("runnable")))
    c = QColor(70, 160, 70);
  else if (state.startsWith(QLatin1String("executing")))
    c = QColor(240, 190, 30);
  else if (state.startsWith(QLatin1String("wait")))
    c = QColor(200, 70, 50);
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(c.darker(150), 1));
  painter.setBrush(c);
  painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
  return p;
}
} // namespace

// The script state of one project, kept when another project becomes current and dropped by
// reset(). The context is null until the script file has been opened, and again after reload() or
// a failed load.
struct ThreadsWindow::Script
{
  QString projectName;
  std::unique_ptr<ThreadsWindowESContext> context;
  QString scriptPath;
  int maxThreads = 0;
};

ThreadsWindowListViewItem::ThreadsWindowListViewItem(ThreadsWindow *window, QTreeWidget *list, QTreeWidgetItem *after,
                                                     const QStringList &texts, int ordinal)
  : TolmListViewItem(list, after, texts), ordinal(ordinal), window_(window)
{
}

ThreadsWindowListViewItem::ThreadsWindowListViewItem(ThreadsWindow *window, QTreeWidgetItem *parent,
                                                     QTreeWidgetItem *after, const QStringList &texts, int ordinal)
  : TolmListViewItem(parent, after, texts), ordinal(ordinal), window_(window)
{
}

// Column 0 compares ordinals, not texts, so sorting by it gives the order in which the rows were
// numbered. In a numeric column 9 comes before 10, and a text that is no number counts as 0.
int ThreadsWindowListViewItem::compare(const QTreeWidgetItem *other, int column) const
{
  const auto *o = dynamic_cast<const ThreadsWindowListViewItem *>(other);
  if (!o)
    return TolmListViewItem::compare(other, column);
  if (column == 0)
    return ordinal < o->ordinal ? -1 : ordinal > o->ordinal ? 1 : 0;
  // Any column can sort as numbers: the set has no width to run past.
  if (window_ && window_->isNumericColumn(column)) {
    const qlonglong a = text(column).toLongLong(), b = o->text(column).toLongLong();
    return a < b ? -1 : a > b ? 1 : 0;
  }
  return TolmListViewItem::compare(other, column);
}

ThreadsWindow::ThreadsWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("T&hreads"), QStringLiteral("ThreadsWindow"), parent,
                  QStringLiteral("$ide_threads_window"), QPixmap(), false)
{
  setObjectName(QStringLiteral("ThreadsWindow"));
  auto make = [this](const char *name, const char *text, const char *menu, const char *tip, void (ThreadsWindow::*slot)()) {
    auto *a = new QAction(QLatin1String(menu), this);
    a->setObjectName(QLatin1String(name));
    a->setIconText(QLatin1String(text));
    a->setToolTip(QLatin1String(text));
    a->setStatusTip(QLatin1String(tip));
    // The actions start disabled; updateDisplay enables them once the debugger is stopped and the
    // script file exists.
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  reloadAction_ = make("ThreadsReloadScript", "Reload Script", "Reload &Script", "Reloads the project's Threads script",
                       &ThreadsWindow::reload);
  refreshAction_ = make("ThreadsRefresh", "Refresh", "Refresh",
                        "Refreshes the thread display by running the Threads script", &ThreadsWindow::refresh);
  editAction_ = make("ThreadsEditScript", "Edit Script", "Edit Script", "Opens a text editor on the Threads script",
                     &ThreadsWindow::editScript);
  WidgetStrip *strip = toolStrip();
  for (QAction *a : {reloadAction_, refreshAction_}) {
    auto *b = new QToolButton(strip);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setObjectName(a->objectName() + QStringLiteral(":flat"));
    strip->addWidget(b);
  }
  strip->addStretch();
  auto *edit = new QToolButton(strip);
  edit->setDefaultAction(editAction_);
  edit->setToolButtonStyle(Qt::ToolButtonTextOnly);
  edit->setAutoRaise(true);
  strip->addWidget(edit);

  list_ = new TolmListView(this, QStringLiteral("Threads"));
  list_->setAllColumnsShowFocus(true);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(0);
  list_->header()->hide();
  list_->setSorting(0, true);
  mainLayout()->addWidget(list_, 100);
  setStateList(list_, QStringLiteral("No selected context"));
  setFocusProxy(list_);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { switchToThread(); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { switchToThread(); });
}

ThreadsWindow::~ThreadsWindow()
{
  // The rows point back to this window, and the list, a child widget, is destroyed after this
  // class's members. Clearing it here keeps rows from outliving what they refer to.
  list_->clear();
  scripts_.clear();
}

QString ThreadsWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

QAction *ThreadsWindow::action(const QString &name) const
{
  for (QAction *a : {reloadAction_, refreshAction_, editAction_})
    if (a->objectName() == name)
      return a;
  return nullptr;
}

void ThreadsWindow::addPopupItems(TolmPopupMenu *menu) { menu->addAction(reloadAction_); }

// Makes the project current, adding a record the first time its name is seen. Columns belong to a
// script, so the old ones go before the new script is loaded and can add its own.
void ThreadsWindow::setProjectScript(const QString &projectName, const QString &scriptPath, int maxThreads)
{
  Script *record = nullptr;
  for (const auto &s : scripts_)
    if (s->projectName == projectName)
      record = s.get();
  if (!record) {
    scripts_.push_back(std::make_unique<Script>());
    // Records are held by pointer, so current_ stays valid when scripts_ grows.
    record = scripts_.back().get();
    record->projectName = projectName;
    record->scriptPath = scriptPath;
    record->maxThreads = maxThreads;
  }
  current_ = record;
  removeColumns();
  if (!record->scriptPath.isEmpty())
    loadScript(record);
  // The context exists even when the script threw while loading; it is missing when there is no
  // path or the file did not open.
  if (record->context)
    initialise();
}

void ThreadsWindow::start(ProjectElement *project, const QString &configuration)
{
  // Undoes the switch-off in reset(); without it updateDisplay stops after the state text.
  updatesEnabled_ = true;
  currentThread_ = nullptr;
  switched(project, configuration);
}

// The main window finds the project's script and calls setProjectScript.
void ThreadsWindow::switched(ProjectElement *, const QString &) {}

void ThreadsWindow::removeColumns()
{
  list_->clear();
  rows_.clear();
  // The items these pointed to were deleted by clear(), and the next row would be placed after one
  // of them.
  lastQueue_ = lastTop_ = nullptr;
  list_->setColumnCount(0);
  list_->setHeaderLabels({});
  list_->header()->hide();
}

// Starts from a fresh context, so nothing an earlier load defined is left. The threads object is
// defined before the text is run, since the script's top level may already use it.
void ThreadsWindow::loadScript(Script *script)
{
  script->context.reset();
  scriptObject_.reset();
  QFile file(script->scriptPath);
  if (!file.open(QIODevice::ReadOnly)) {
    const QString message = QStringLiteral("Cannot open: ") + script->scriptPath;
    errors_ << message;
    emit errorReported(message);
    // The context stays null here, which makes a later updateDisplay try the file again.
    return;
  }
  const QString text = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
  script->context = std::make_unique<ThreadsWindowESContext>();
  ESContext::createGlobals(script->context.get());
  scriptObject_.reset(defineThreadsObject(this, script->context.get()));
  run(text, script->scriptPath);
}

// Evaluates text in the current script's context and returns false when there is no context or the
// script threw. The result is copied to out in both of the evaluated cases. An exception goes to
// errors_, to errorReported and into a row of the list.
bool ThreadsWindow::run(const QString &text, const QString &fileName, ESEvalResult *out)
{
  if (!current_ || !current_->context)
    return false;
  ThreadsWindowESContext *c = current_->context.get();
  // Gives each run its full number of steps: keepRunning() refuses at the 1000000th call.
  c->steps = 0;
  ESEvalResult result = c->evaluate(fileName, text);
  if (out)
    *out = result;
  if (result.status != ESEvalException)
    return true;
  QString message = QStringLiteral("Thread Script Exception: ");
  // For an error object the message property is shown; a script can throw any other value, which
  // is turned into text as it is.
  if (result.value.isObject() && c->isInstance(c->errorClass->prototype(), result.value))
    message += toString(c, c->getProperty(result.value.object, internAtom(QStringLiteral("message"))));
  else
    message += toString(c, result.value);
  errors_ << message;
  emit errorReported(message);
  // This row is not entered in rows_, so it has no row number and the script cannot use it as a
  // parent.
  new ThreadsWindowListViewItem(this, list_, nullptr, {toString(c, result.value)}, list_->topLevelItemCount() + 1);
  return false;
}

void ThreadsWindow::initialise()
{
  ThreadsWindowESContext *c = current_->context.get();
  // Asking for the type first keeps a script without init() from raising an exception; it gets the
  // three default columns instead. State is the third, the column addThreadRow takes its icon
  // from.
  const ESEvalResult init = c->evaluate(QString(), QStringLiteral("typeof init == 'function'\n"));
  if (init.status == ESEvalNormal && toString(c, init.value) == QLatin1String("true")) {
    run(QStringLiteral("init()\n"), current_->scriptPath);
    return;
  }
  addColumn(QStringLiteral("Id"));
  addColumn(QStringLiteral("Priority"));
  addColumn(QStringLiteral("State"));
}

// The state text is refreshed in any case; the rest needs updates switched on and a debugger. The
// script runs only while the host is stopped.
void ThreadsWindow::updateDisplay()
{
  showStateText();
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!updatesEnabled_ || !d)
    return;
  // After reload() the context is gone, and this is where the script is read again.
  if (current_ && !current_->context && !current_->scriptPath.isEmpty())
    loadScript(current_);
  if (current_ && current_->context && host()->state() == DebugWindowHost::Stopped) {
    // The rows may be replaced by update(), so the chosen thread is forgotten first.
    currentThread_ = nullptr;
    run(QStringLiteral("update()\n"), current_->scriptPath);
  }
  const bool actions = host()->state() == DebugWindowHost::Stopped && current_ &&
                       QFileInfo::exists(current_->scriptPath);
  for (QAction *a : {reloadAction_, refreshAction_, editAction_})
    a->setEnabled(actions);
}

int ThreadsWindow::rowLimit() const
{
  if (!current_ || current_->maxThreads <= 0)
    return INT_MAX;
  // The script object compares the number of the row it added last with
  // this limit: the limit is where that row's ordinal reaches the most.
  const int last = scriptObject_ ? scriptObject_->lastRow : 0;
  if (last <= 0 || last > int(rows_.size()))
    return current_->maxThreads;
  const auto *row = static_cast<ThreadsWindowListViewItem *>(rows_[size_t(last - 1)]);
  // A further row in the same queue raises both the row number and the ordinal by one. If row 5
  // has ordinal 3 and the most is 10, the limit is 5 - 3 + 10 = 12, the row whose ordinal would be
  // 10.
  return last - row->ordinal + current_->maxThreads;
}

// Empties the list but leaves the columns and the script, unlike removeColumns.
void ThreadsWindow::clearRows()
{
  list_->clear();
  rows_.clear();
  lastQueue_ = lastTop_ = nullptr;
  currentThread_ = nullptr;
}

// Row numbers start at 1, so 0 or a number past the end gives null, which addThreadRow takes as
// "no queue".
QTreeWidgetItem *ThreadsWindow::rowAt(int number) const
{
  return number > 0 && number <= int(rows_.size()) ? rows_[size_t(number - 1)] : nullptr;
}

int ThreadsWindow::addQueueRow(const QString &text)
{
  auto *row = new ThreadsWindowListViewItem(this, list_, lastQueue_, {text},
                                            lastQueue_ ? list_->indexOfTopLevelItem(lastQueue_) + 2 : 1);
  row->setItemStyle(TolmListViewItem::Title);
  row->setExpanded(true);
  list_->setRootIsDecorated(false);
  lastQueue_ = row;
  rows_.push_back(row);
  return int(rows_.size());
}

// Adds a thread under the queue with the given row number, or at the top level when there is none,
// and returns the new row's own number. Ordinals count within the parent.
int ThreadsWindow::addThreadRow(int parent, const QStringList &columns, const QList<uint32_t> &values)
{
  QTreeWidgetItem *queue = rowAt(parent);
  ThreadsWindowListViewItem *row = nullptr;
  if (queue) {
    // For an empty queue this asks for child -1, for which Qt returns null, so there is no item to
    // follow.
    row = new ThreadsWindowListViewItem(this, queue, queue->child(queue->childCount() - 1), columns,
                                        queue->childCount() + 1);
    queue->setExpanded(true);
  } else {
    row = new ThreadsWindowListViewItem(this, list_, lastTop_, columns, list_->topLevelItemCount() + 1);
    lastTop_ = row;
  }
  // A single value is a handle, with which switchToThread asks the script for the registers later;
  // any other number of values is taken as the registers themselves.
  if (values.size() == 1)
    row->handle = values[0];
  else
    row->registers.assign(values.begin(), values.end());
  if (columns.size() > 2)
    row->setPixmap(0, stateIcon(columns[2]));
  rows_.push_back(row);
  return int(rows_.size());
}

void ThreadsWindow::addColumn(const QString &title)
{
  // setHeaderLabels replaces the labels from the first column on, so the present titles are
  // collected and set again with the new one at the end.
  QStringList titles;
  for (int c = 0; c < list_->columnCount(); ++c)
    titles << list_->headerItem()->text(c);
  titles << title;
  list_->setHeaderLabels(titles);
  list_->header()->setVisible(list_->columnCount() > 0);
}

// Marks the first column with this title, so the column has to be added before; an unknown title
// changes nothing.
void ThreadsWindow::setSortByNumber(const QString &title)
{
  for (int c = 0; c < list_->columnCount(); ++c)
    if (list_->headerItem()->text(c) == title) {
      numericColumns_.insert(c);
      return;
    }
}

void ThreadsWindow::reset()
{
  DisplayWindow::reset();
  list_->clear();
  rows_.clear();
  scriptObject_.reset();
  scripts_.clear();
  current_ = nullptr;
  removeColumns();
  currentThread_ = nullptr;
  updatesEnabled_ = false;
  numericColumns_.clear();
  for (QAction *a : {reloadAction_, refreshAction_, editAction_})
    a->setEnabled(false);
}

// Drops the context and leaves the reading to updateDisplay. The columns stay, and init() is not
// run again.
void ThreadsWindow::reload()
{
  if (!current_)
    return;
  scriptObject_.reset();
  current_->context.reset();
  clearRows();
  updateDisplay();
}

// Shows the frames of the current row's thread. Registers already on the row are used directly;
// otherwise a nonzero handle is passed to the script's getregs() and the answer is kept on the row
// for the next time. A row with neither brings back the debugger's own frames.
void ThreadsWindow::switchToThread()
{
  auto *row = dynamic_cast<ThreadsWindowListViewItem *>(list_->currentItem());
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!row || !d)
    return;
  if (!row->registers.empty()) {
    d->setFrameRegisters(row->registers);
    currentThread_ = row;
  } else if (row->handle) {
    ESEvalResult result;
    if (!run(QStringLiteral("getregs(%1)\n").arg(row->handle), QString(), &result))
      return;
    int count = 0;
    // A true result from run() means current_ and its context exist. The array belongs to the
    // caller, and the unique_ptr frees it.
    std::unique_ptr<int32_t[]> values(current_->context->toIntArray(result.value, count));
    row->registers.clear();
    for (int i = 0; i < count; ++i)
      row->registers.push_back(uint32_t(values[i]));
    d->setFrameRegisters(row->registers);
    currentThread_ = row;
  } else {
    d->refreshFrames();
    currentThread_ = nullptr;
  }
  // Slots of framesChanged may lead back to updateDisplay; with updates off it returns before
  // running update(), which could replace the rows just chosen from.
  updatesEnabled_ = false;
  emit framesChanged();
  updatesEnabled_ = true;
  list_->viewport()->update();
}

void ThreadsWindow::editScript()
{
  if (current_ && !current_->scriptPath.isEmpty())
    emit openTextFile(current_->scriptPath);
}

void ThreadsWindow::clear() { list_->clear(), rows_.clear(), lastQueue_ = lastTop_ = nullptr; }

// Asks the script's gettls() for the chosen thread, or with null when none is chosen. The result
// is 0 when the program is not stopped, the call fails or the answer is no number.
uint32_t ThreadsWindow::threadLocalStorageBase()
{
  if (!current_ || !current_->context || !host() || host()->state() != DebugWindowHost::Stopped)
    return 0;
  const QString call = currentThread_ ? QStringLiteral("gettls(%1)\n").arg(currentThread_->handle)
                                      : QStringLiteral("gettls(null)\n");
  // Evaluated directly rather than through run(), so a script without gettls() adds no error
  // message or row.
  ESEvalResult r = current_->context->evaluate(QString(), call);
  if (r.status != ESEvalNormal || !r.value.isNumber())
    return 0;
  return toUint32(current_->context.get(), r.value);
}

QString ThreadsWindow::nameForAddress(uint32_t address)
{
  if (!current_ || !current_->context)
    return QString();
  // The address is passed as a hex literal: 4096 becomes getname(0x1000). A failure or an answer
  // that is no string gives an empty name.
  ESEvalResult r = current_->context->evaluate(
      QString(), QStringLiteral("getname(0x%1)\n").arg(QString::number(address, 16)));
  if (r.status != ESEvalNormal || !r.value.isString())
    return QString();
  return toString(current_->context.get(), r.value);
}

QStringList ThreadsWindow::rowTexts() const
{
  QStringList rows;
  for (QTreeWidgetItem *item : list_->allItems()) {
    QStringList cells;
    // At least one cell is read, so a row shows its first text even while there are no columns.
    // Rows under a queue are indented by two spaces.
    for (int c = 0; c < std::max(1, list_->columnCount()); ++c)
      cells << item->text(c);
    rows << QString(item->parent() ? 2 : 0, QLatin1Char(' ')) + cells.join(QStringLiteral(" | "));
  }
  return rows;
}
