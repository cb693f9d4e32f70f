/*
 * Shows the debugger's execution counts as a tree, with functions at the top and their counted
 * addresses below. updateDisplay rebuilds it from scratch: for each count it finds or makes the
 * function's row, adds a child row, then raises the function's total and the largest total so far.
 * The bars are scaled to that largest total when they are painted. While auto refresh is on, a
 * timer repeats the rebuild every second; start sets it going and reset stops it.
 */
#include "ExecutionCountWindow.h"

#include "DebugWindowHost.h"
#include "ProgressPicture.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "TraceWindow.h"

#include <QPainter>
#include <QVBoxLayout>

// Keeps a pointer to the maximum, not its value, because it still grows while rows are being
// added. The int must outlive the row.
TopLevelCountItem::TopLevelCountItem(QTreeWidget *list, const QString &name, const int *largest)
  : TolmListViewItem(list, {QStringLiteral("0"), QString(), name}), largest_(largest)
{
  setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
}

void TopLevelCountItem::setTotal(int value)
{
  total = value;
  setText(0, groupedDecimal(uint64_t(std::max(0, value))));
}

// Compares the numbers whatever the column, since as text 10 would come before 9. An item of
// another type counts as 0.
int TopLevelCountItem::compare(const QTreeWidgetItem *other, int) const
{
  const auto *o = dynamic_cast<const TopLevelCountItem *>(other);
  const int t = o ? o->total : 0;
  return total < t ? -1 : total > t ? 1 : 0;
}

int TopLevelCountItem::barWidth(int cellWidth) const
{
  const int largest = largest_ && *largest_ > 0 ? *largest_ : 1;
  // Computed in long long, as width times count can pass 32 bits. In a cell 220 wide, a total of
  // 50 against a largest of 200 gives 216 * 50 / 200 = 54, so the bar is 55 wide. A product below
  // 1 still gives 2 pixels, which keeps the row's bar visible.
  const long long product = (long long)(cellWidth - 4) * total / largest;
  return product < 1 ? 2 : int(product) + 1;
}

void TopLevelCountItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
  // The base class paints first, so that the bar lies over the cell's background.
  TolmListViewItem::paintCell(painter, palette, column, width, alignment);
  if (column != 1)
    return;
  const int h = treeWidget() ? treeWidget()->visualItemRect(this).height() : 18;
  QLinearGradient fill(0, 2, 0, h - 2);
  fill.setColorAt(0, QColor(163, 163, 163).lighter(125));
  fill.setColorAt(1, QColor(163, 163, 163));
  painter->fillRect(QRect(2, 2, barWidth(width), h - 4), fill);
}

EListViewItem::EListViewItem(QTreeWidgetItem *parent, int count, uint32_t address, const QString &instruction)
  : TolmListViewItem(parent, {groupedDecimal(uint64_t(std::max(0, count))), instruction}), count(count),
    address(address)
{
  setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  setMonospace(true);
}

// The order is reversed: 0x104 compares as less than 0x100. The descending sort at the end of
// updateDisplay therefore lists a function's addresses upwards.
int EListViewItem::compare(const QTreeWidgetItem *other, int) const
{
  const auto *o = dynamic_cast<const EListViewItem *>(other);
  const uint32_t a = o ? o->address : 0;
  return address > a ? -1 : address < a ? 1 : 0;
}

ExecutionCountWindow::ExecutionCountWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("E&xecution Profile"), QStringLiteral("ExecutionProfileWindow"), parent,
                  QStringLiteral("$ide_execution_count_window"))
{
  setObjectName(QStringLiteral("ExecutionProfileWindow"));
  timer_.setObjectName(QStringLiteral("execution-count-update-timer"));
  connect(&timer_, &QTimer::timeout, this, &ExecutionCountWindow::timerUpdate);
  list_ = new TolmListView(this, QStringLiteral("ExecutionCounts"));
  list_->setHeaderLabels({QStringLiteral("Samples"), QStringLiteral("Details"), QStringLiteral("Function")});
  list_->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  list_->setRootIsDecorated(true);
  list_->setColumnWidth(0, 90);
  list_->setColumnWidth(1, 220);
  mainLayout()->addWidget(list_, 100);
  setStateList(list_, QStringLiteral("No trace data"));
  list_->setSorting(0, false);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { gotoSource(item); });
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { gotoSource(item); });
}

QString ExecutionCountWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockBottom"); }

void ExecutionCountWindow::gotoSource(QTreeWidgetItem *item)
{
  if (auto *row = dynamic_cast<EListViewItem *>(item)) {
    list_->setCurrentItem(row);
    // The count's address carries the Thumb bit of the instruction set it
    // ran in; the instruction itself starts at the even address.
    emit locateAddress(row->address & ~1u);
  }
}

void ExecutionCountWindow::timerUpdate()
{
  // Leaves the tree alone while the program is stopped or the window hidden. A rebuild clears the
  // rows, and with them the selection and what was expanded.
  if (host() && host()->state() != DebugWindowHost::Stopped && isVisible())
    updateDisplay();
}

void ExecutionCountWindow::switched(ProjectElement *, const QString &) { list_->clear(); }

void ExecutionCountWindow::start(ProjectElement *project, const QString &configuration)
{
  DisplayWindow::start(project, configuration);
  if (autoRefresh_)
    timer_.start(1000);
}

void ExecutionCountWindow::reset()
{
  // autoRefresh_ keeps its value, so the next start sets the timer going again if it was on.
  timer_.stop();
  list_->clear();
}

void ExecutionCountWindow::autoRefresh()
{
  // The timer may start without a session; timerUpdate then checks the host and updateDisplay the
  // debugger.
  autoRefresh_ = !autoRefresh_;
  if (autoRefresh_)
    timer_.start(1000);
  else
    timer_.stop();
}

void ExecutionCountWindow::clear()
{
  list_->clear();
  // The debugger's own counts go too, or the next update would bring the rows back.
  if (SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr)
    d->clearExecutionCounts();
}

void ExecutionCountWindow::updateDisplay()
{
  list_->clear();
  showStateText();
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!d)
    return;
  if (!d->isTraceEnabled()) {
    list_->setEmptyText(QStringLiteral("Trace disabled"));
    return;
  }
  d->beginExecutionCounts();
  // Starts over at each rebuild, so that bars are not scaled to the maximum of earlier counts.
  largest_ = 1;
  // Totals change with each row added, so sorting waits until they are final.
  list_->suspendSorting();
  QMap<QString, TopLevelCountItem *> functions;
  uint32_t address = 0, count = 0, third = 0;
  QString instruction;
  while (d->nextExecutionCount(address, count, third, instruction)) {
    QString name;
    uint32_t start = 0;
    // Bit 0 is cleared for the lookup only; the row keeps the address as counted. An address in no
    // named function gets a top-level row under its own address text.
    if (!d->functionAt(address & ~1u, name, start) || name.isEmpty())
      name = d->codeAddressText(address);
    // The map makes a null entry for a new name, and the reference lets the new item be stored
    // straight into it. Counts of equal name thus share one row.
    TopLevelCountItem *&function = functions[name];
    if (!function)
      function = new TopLevelCountItem(list_, name, &largest_);
    auto *row = new EListViewItem(function, int(count), address, instruction);
    row->setText(2, d->codeAddressText(address));
    function->setTotal(function->total + int(count));
    largest_ = std::max(largest_, function->total);
  }
  list_->resumeSorting();
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    list_->topLevelItem(i)->sortChildren(0, Qt::DescendingOrder);
}

void ExecutionCountWindow::addPopupItems(TolmPopupMenu *menu)
{
  QAction *a = menu->addAction(QStringLiteral("&Auto Refresh"));
  a->setCheckable(true);
  a->setChecked(autoRefresh_);
  connect(a, &QAction::triggered, this, &ExecutionCountWindow::autoRefresh);
  connect(menu->addAction(QStringLiteral("Clear")), &QAction::triggered, this, &ExecutionCountWindow::clear);
}

bool ExecutionCountWindow::showProgress(const QString &text, double fraction)
{
  static int last = -1;
  int split = 0;
  const QImage picture = ProgressPicture::make(text, fraction, &split);
  // Calls that land on the same split as the last picture return false and cause no repaint,
  // however often progress is reported.
  if (split == last)
    return false;
  last = split;
  list_->setEmptyPixmap(QPixmap::fromImage(picture));
  list_->viewport()->update();
  return true;
}
