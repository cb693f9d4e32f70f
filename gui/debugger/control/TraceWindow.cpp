/*
 * Shows one page of the debugger's trace and times the exceptions found on it. The controls in the
 * tool strip hold the settings, and a change to them leads to updateDisplay(), which hands source,
 * filter and kind mask to the current debugger, reads entries from the chosen start and builds a
 * row for each. While reading, it feeds exception entries and exits to the statistics, from which
 * the drop-down menu is rebuilt at the end. The statistics keep plain pointers to rows, so list,
 * statistics and menu have to be renewed together. The enabled flag is kept apart from the
 * debugger, so it can be saved and applied later.
 */
#include "TraceWindow.h"

#include "ControlIcons.h"
#include "DebugWindowHost.h"
#include "ProgressPicture.h"
#include "SymbolicDebuggerInterface.h"
#include "ForwardBackBox.h"
#include "TolmToolButton.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// Inserts the commas from the right, so an insertion never shifts the positions still to come:
// 1234567 becomes 1234,567 at position 4 and then 1,234,567 at position 1. Up to three digits the
// loop does not run.
QString groupedDecimal(uint64_t value)
{
  QString digits = QString::number(value);
  for (int at = digits.size() - 3; at > 0; at -= 3)
    digits.insert(at, QLatin1Char(','));
  return digits;
}

namespace
{
// Draws the picture for a single kind bit, not for a combined mask such as Exceptions (0x118). A
// value without a case of its own gets the grey rounded square.
QPixmap kindIcon(int kind)
{
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor c(120, 120, 120);
  switch (kind) {
  case 0x2: c = QColor(210, 40, 40); break;
  case 0x8: c = QColor(230, 140, 20); break;
  case 0x10: c = QColor(60, 150, 60); break;
  case 0x80: c = QColor(90, 90, 200); break;
  case 0x200: c = QColor(150, 70, 170); break;
  case 0x800: case 0x1000: c = QColor(30, 140, 170); break;
  default: break;
  }
  painter.setPen(QPen(c.darker(140), 1));
  painter.setBrush(c);
  // Entry (0x8) and exit (0x10) of an exception are mirrored arrows, the first pointing right and
  // the second left.
  if (kind == 0x8 || kind == 0x10) {
    QPolygonF arrow;
    if (kind == 0x8)
      arrow << QPointF(3, 3) << QPointF(13, 8) << QPointF(3, 13);
    else
      arrow << QPointF(13, 3) << QPointF(3, 8) << QPointF(13, 13);
    painter.drawPolygon(arrow);
  } else if (kind == 0x2) {
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(8, 5, 8, 9);
    painter.drawPoint(8, 11);
  } else {
    painter.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 2, 2);
  }
  return p;
}

const struct
{
  uint32_t kind;
  const char *tip;
} kinds[] = {{TraceWindow::Exceptions, "Exceptions"}, {TraceWindow::Sleep, "Sleep"},
             {TraceWindow::DataTrace, "Data Trace"},  {TraceWindow::Samples, "Samples"},
             {TraceWindow::Errors, "Errors"},          {TraceWindow::Instrumentation, "Instrumentation"}};

// The bit a button's state follows.
uint32_t testBit(uint32_t kind)
{
  // Exceptions and DataTrace cover several bits, so one bit stands for the group when only()
  // decides whether a button is checked. The other buttons' kinds are single bits and stand for
  // themselves.
  switch (kind) {
  case TraceWindow::Exceptions: return 0x8;
  case TraceWindow::DataTrace: return 0x800;
  default: return kind;
  }
}
} // namespace

// Fills the columns that need no debugger; fillAddress() adds address and symbol afterwards. A
// timestamp of zero means there is none and leaves its cell empty, otherwise the low 32 bits are
// shown.
TListViewItem::TListViewItem(QTreeWidget *list, int kind, uint32_t sequence, uint32_t address, uint64_t timestamp,
                             const QString &text)
  : TolmListViewItem(list), kind(kind), sequence(sequence), address(address)
{
  setText(0, timestamp ? groupedDecimal(uint32_t(timestamp)) : QString());
  QString code, description = text;
  // The text of a sample is split at its first blank when the part before it has only letters and
  // digits: "movs r0, #1" gives the code "movs" and the description "r0, #1". With another
  // character in that part, as in "b.n loop", the whole text becomes the code. A text without a
  // blank stays in the description.
  if (kind == 1) {
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
      bool word = true;
      for (int i = 0; i < blank; ++i)
        word = word && text[i].isLetterOrNumber();
      if (word) {
        code = text.left(blank);
        description = text.mid(blank + 1).simplified();
      } else {
        code = text;
        description.clear();
      }
    }
  }
  setText(1, code);
  setText(2, description);
  setText(5, groupedDecimal(sequence) + QLatin1Char(' '));
  setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
  static const int iconKinds[] = {0x2, 0x8, 0x10, 0x80, 0x200, 0x800, 0x1000};
  int iconKind = 0;
  // Kinds not in the table keep 0, which kindIcon() draws as the grey square.
  for (int k : iconKinds)
    if (k == kind)
      iconKind = k;
  setPixmap(0, kindIcon(iconKind));
}

// Orders rows by sequence number whatever the column, because the cells hold grouped text that
// would not sort as numbers. The values are compared rather than subtracted, since an unsigned
// difference could not be relied on for its sign.
int TListViewItem::compare(const QTreeWidgetItem *other, int) const
{
  const auto *o = static_cast<const TListViewItem *>(other);
  return sequence < o->sequence ? -1 : sequence > o->sequence ? 1 : 0;
}

TraceWindow::TraceWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("Execution &Trace"), QStringLiteral("ExecutionTraceWindow"), parent,
                  QStringLiteral("$ide_trace_window"))
{
  setObjectName(QStringLiteral("ExecutionTraceWindow"));
  WidgetStrip *strip = toolStrip();
  strip->addWidget(new QLabel(QStringLiteral("Show:"), strip));
  for (const auto &k : kinds) {
    auto *b = new QToolButton(strip);
    b->setCheckable(true);
    // Checked before the signal is connected: toggled would otherwise run updateDisplay() while
    // the list and the entry fields do not exist yet.
    b->setChecked(true);
    b->setAutoRaise(true);
    b->setToolTip(QLatin1String(k.tip));
    b->setObjectName(QStringLiteral("Trace%1:flat").arg(QString::fromLatin1(k.tip).remove(QLatin1Char(' '))));
    b->setIcon(QIcon(kindIcon(k.kind == Exceptions ? 0x8 : k.kind == DataTrace ? 0x800 : int(k.kind))));
    const uint32_t kind = k.kind;
    connect(b, &QToolButton::toggled, this, [this, kind](bool on) { toggleKind(kind, on); });
    // The event filter reads the button's mask back from this property, as it is given only the
    // watched object.
    b->setProperty("traceKind", uint(kind));
    b->installEventFilter(this);
    buttons_[k.kind] = b;
    strip->addWidget(b);
  }
  statsButton_ = new QToolButton(strip);
  statsButton_->setToolTip(QStringLiteral("Exception Statistics"));
  statsButton_->setObjectName(QStringLiteral("TraceStatistics:flat"));
  statsButton_->setText(QStringLiteral("\u03a3"));
  statsButton_->setAutoRaise(true);
  statsButton_->setPopupMode(QToolButton::InstantPopup);
  statsMenu_ = new QMenu(statsButton_);
  statsButton_->setMenu(statsMenu_);
  strip->addWidget(statsButton_);
  strip->addSeparator();
  sourceLabel_ = new QLabel(QStringLiteral("Source: "), strip);
  source_ = new QComboBox(strip);
  source_->setObjectName(QStringLiteral("TraceSourceCombo:flat"));
  strip->addWidget(sourceLabel_);
  strip->addWidget(source_);
  // The activated signal comes from the user's choice only, so updateDisplay() can refill the box
  // without calling itself again.
  connect(source_, &QComboBox::activated, this, [this] { updateDisplay(); });
  strip->addWidget(new QLabel(QStringLiteral("Start At: "), strip));
  // The start entry with its back and forward buttons, one boxed field.
  auto *startBox = new ForwardBackBox(strip, QStringLiteral("TraceStart:flat"));
  start_ = startBox->lineEdit();
  start_->setText(QStringLiteral("0"));
  startBox->setMaximumWidth(120);
  connect(startBox, &ForwardBackBox::backClicked, this, &TraceWindow::goBack);
  connect(startBox, &ForwardBackBox::forwardClicked, this, &TraceWindow::goForward);
  strip->addWidget(startBox);
  strip->addWidget(new QLabel(QStringLiteral(" Display: "), strip));
  display_ = new TolmLineEdit(QStringLiteral("1000"), strip, QStringLiteral("TraceDisplay:flat"));
  display_->setMaximumWidth(110);
  strip->addWidget(display_);
  strip->addWidget(new QLabel(QStringLiteral(" Filter: "), strip));
  // A new box is flipped: it includes the listed symbols (mode 0); its
  // button flips it to exclude them.
  auto *filterBox = new TraceFilterBox(strip, QStringLiteral("TraceFilter:flat"));
  filter_ = filterBox->lineEdit();
  filterMode_ = filterBox->filterButton();
  filterFlag_ = filterBox->isFlipped() ? 0 : 1;
  connect(filterBox, &TraceFilterBox::filterFlipped, this, [this, filterBox] {
    filterFlag_ = filterBox->isFlipped() ? 0 : 1;
    updateDisplay();
  });
  strip->addWidget(filterBox, 1);
  // The three fields take effect on Return, not while typing, because each update reads the whole
  // page again.
  for (QLineEdit *e : {static_cast<QLineEdit *>(start_), static_cast<QLineEdit *>(display_), filter_})
    connect(e, &QLineEdit::returnPressed, this, [this] { updateDisplay(); });

  list_ = new TolmListView(this, QStringLiteral("TraceList"));
  list_->setHeaderLabels({QStringLiteral("Timestamp"), QStringLiteral("Code"), QStringLiteral("Description"),
                          QStringLiteral("Address"), QStringLiteral("Symbol"), QStringLiteral("Entry")});
  list_->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
  list_->setRootIsDecorated(false);
  list_->setSortingEnabled(false);
  mainLayout()->addWidget(list_, 100);
  setStateList(list_, QStringLiteral("No trace data"));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { gotoSource(item); });
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { gotoSource(item); });
  // Gives the menu its "(No data)" line before the first update.
  rebuildStatistics();
}

QString TraceWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockBottom"); }

QLineEdit *TraceWindow::startField() const { return start_; }
QLineEdit *TraceWindow::displayField() const { return display_; }

// Changes only the button's own bits. The mask starts with all bits set, so kinds without a
// button, such as Timing (0x400), stay in it until only() narrows it.
void TraceWindow::toggleKind(uint32_t kind, bool on)
{
  mask_ = on ? mask_ | kind : mask_ & ~kind;
  updateDisplay();
}

void TraceWindow::only(uint32_t kind)
{
  mask_ = kind;
  for (auto it = buttons_.constBegin(); it != buttons_.constEnd(); ++it) {
    // With signals on, each setChecked() that changes a button would call toggleKind(), altering
    // the mask just set and reloading the list once per button. Blocked, the list is loaded once,
    // below.
    const bool blocked = it.value()->blockSignals(true);
    it.value()->setChecked((mask_ & testBit(it.key())) != 0);
    it.value()->blockSignals(blocked);
  }
  updateDisplay();
}

// A shift-click on a kind button shows that kind only.
bool TraceWindow::eventFilter(QObject *watched, QEvent *event)
{
  // The release is consumed, so the button does not also toggle its own kind after only() has set
  // the mask. Other events go on to the base class.
  if (event->type() == QEvent::MouseButtonRelease) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier)) {
      only(watched->property("traceKind").toUInt());
      return true;
    }
  }
  return DisplayWindow::eventFilter(watched, event);
}

void TraceWindow::reverseOrder()
{
  static bool ascending = false;
  ascending = !ascending;
  // The column number does not matter to the order, as TListViewItem::compare() goes by sequence
  // number for every column.
  list_->setSorting(0, ascending);
}

void TraceWindow::gotoSource(QTreeWidgetItem *item)
{
  auto *row = static_cast<TListViewItem *>(item);
  // 0xFFFFFFFF marks an entry without an address; there is no place to show for it.
  if (!row || row->address == 0xFFFFFFFFu)
    return;
  list_->setCurrentItem(row);
  emit locateAddress(row->address);
}

// Moves the start back by one page and does not stop at zero. From start 0 with 1000 entries
// displayed it writes -1000, which updateDisplay() counts from the end: of 5000 entries it then
// shows those from 4000.
void TraceWindow::goBack()
{
  start_->setText(QString::number(start_->text().toInt() - display_->text().toInt()));
  updateDisplay();
}

void TraceWindow::goForward()
{
  start_->setText(QString::number(start_->text().toInt() + display_->text().toInt()));
  updateDisplay();
}

void TraceWindow::reset()
{
  list_->clear();
  display_->setBadge(QString());
}

// Completes the address and symbol cells with the debugger's help. Data accesses (0x800, 0x1000)
// are looked up among the data symbols and shown as plain hexadecimal, other kinds among the
// functions, with the address text in the debugger's own form. Where no symbol is found the
// address is still shown.
void TraceWindow::fillAddress(TListViewItem *item)
{
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  item->looked = true;
  if (!d || item->address == 0xFFFFFFFFu)
    return;
  QString name;
  uint32_t start = 0;
  if (item->kind == 0x800 || item->kind == 0x1000) {
    if (d->dataSymbolAt(item->address, name, start))
      item->setText(4, name);
    item->setText(3, QStringLiteral("0x") + QString::number(item->address, 16));
  } else {
    if (d->functionAt(item->address, name, start))
      item->setText(4, name);
    item->setText(3, d->codeAddressText(item->address));
  }
}

void TraceWindow::updateDisplay()
{
  // The selection is kept as a sequence number, since clearing the list deletes the rows
  // themselves.
  uint32_t remembered = 0xFFFFFFFFu;
  if (auto *current = static_cast<TListViewItem *>(list_->currentItem()))
    remembered = current->sequence;
  list_->clear();
  // The records point at rows that have just been deleted, so they go too, and each way out of
  // this method rebuilds the menu whose buttons hold the same pointers.
  statistics_.clear();
  showStateText();
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!d) {
    rebuildStatistics();
    return;
  }
  if (!d->isTraceEnabled()) {
    list_->setEmptyText(QStringLiteral("Trace disabled"));
    rebuildStatistics();
    return;
  }
  // Refilling the box loses its selection, so the name is kept and chosen again if the debugger
  // still offers it. With fewer than two sources there is nothing to choose, and box and label are
  // hidden.
  const QString currentSource = source_->currentText();
  const QStringList sources = d->traceSourceNames();
  source_->clear();
  source_->addItems(sources);
  if (sources.contains(currentSource))
    source_->setCurrentText(currentSource);
  sourceLabel_->setVisible(sources.size() >= 2);
  source_->setVisible(sources.size() >= 2);
  // Source and filter are set before the count is asked for and the entries are read, so that
  // these steps work with the same settings. Empty parts of the filter are dropped: "main;;loop"
  // gives two names.
  d->setTraceSource(source_->currentText());
  d->setTraceFilter(filterFlag_, filter_->text().split(QLatin1Char(';'), Qt::SkipEmptyParts));
  const int total = d->traceEntryCount(mask_);
  display_->setBadge(QStringLiteral("of %1").arg(total));
  // A negative start counts from the end: -100 with 5000 entries begins at 4900. Text that is no
  // number reads as 0, which here means the first entry and for the display count an empty page.
  int start = start_->text().toInt();
  if (start < 0)
    start += total;
  const int display = display_->text().toInt();
  d->seekTrace(mask_, start);
  list_->suspendSorting();
  TListViewItem *select = nullptr;
  uint32_t address = 0, sequence = 0;
  uint64_t timestamp = 0, lastTiming = 0;
  QString text;
  int kind = 0, added = 0;
  // The page limit is tested first, so no entry is fetched from the debugger once the page is
  // full.
  while (added < display && d->nextTraceEntry(mask_, address, timestamp, text, kind, sequence)) {
    auto *item = new TListViewItem(list_, kind, sequence, address, timestamp, text);
    ++added;
    fillAddress(item);
    // Without an earlier selection the first row is taken. Otherwise the last row read whose
    // number is not above the remembered one wins: with 120 remembered and rows 100, 110 and 130,
    // row 110 is selected.
    if (remembered == 0xFFFFFFFFu ? !select : sequence <= remembered)
      select = item;
    // An entry outside the mask that is delivered all the same keeps its row but takes no part in
    // the timing.
    if (!(uint32_t(kind) & mask_))
      continue;
    if (kind == 0x2) {
      for (int c = 0; c < 6; ++c)
        item->setBackground(c, QColor(255, 220, 220));
      // Forgets the open exception entries, so an exit after the error is not timed against an
      // entry from before it. Finished records stay.
      statistics_.error();
    } else if (kind == 0x8) {
      statistics_.entered(text, timestamp);
    } else if (kind == 0x10) {
      // Only entries read for this page can be paired, so an exit whose entry lies before the
      // start gets 0 and shows no duration.
      item->duration = statistics_.left(text, timestamp, item);
    } else if (kind == 0x400 && timestamp) {
      // A timing entry is measured from the one before it on the page: timestamps 1000 and 1600
      // give the second 600 ticks. The first has nothing to be measured from.
      if (lastTiming)
        item->duration = uint32_t(timestamp) - uint32_t(lastTiming);
      lastTiming = timestamp;
    }
    // The duration is put behind any code already in the column rather than replacing it; a
    // duration of 0 is not shown.
    if (item->duration)
      item->setText(1, (item->text(1).isEmpty() ? QString() : item->text(1) + QLatin1Char(' ')) +
                           QStringLiteral("%1 ticks").arg(groupedDecimal(item->duration)));
  }
  // Reached with rows present when all of them are newer than the remembered entry; the first is
  // then the nearest.
  if (!select && list_->topLevelItemCount())
    select = static_cast<TListViewItem *>(list_->topLevelItem(0));
  if (select) {
    list_->setCurrentItem(select);
    list_->scrollToItem(select);
  }
  list_->resumeSorting();
  for (int c = 0; c < 6; ++c)
    list_->resizeColumnToContents(c);
  rebuildStatistics();
}

void TraceWindow::rebuildStatistics()
{
  // Deletes the previous table along with the action that owns it, so buttons leading to old rows
  // do not survive.
  statsMenu_->clear();
  if (statistics_.records().isEmpty()) {
    statsMenu_->addAction(QStringLiteral("(No data)"))->setEnabled(false);
    return;
  }
  // Created without a parent: the widget action takes ownership in setDefaultWidget() below.
  auto *panel = new QFrame;
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  auto *grid = new QGridLayout(panel);
  const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Min"),  QStringLiteral("Max"),
                              QStringLiteral("Entries"), QStringLiteral("Mean"), QStringLiteral("SD")};
  for (int c = 0; c < titles.size(); ++c) {
    auto *l = new QLabel(titles[c], panel);
    l->setObjectName(QStringLiteral("StatsTitle"));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    grid->addWidget(l, 0, c);
  }
  auto *line = new QFrame(panel);
  line->setFrameShape(QFrame::HLine);
  grid->addWidget(line, 1, 0, 1, 6);
  int row = 2;
  for (auto it = statistics_.records().constBegin(); it != statistics_.records().constEnd(); ++it, ++row) {
    const TraceStatistics::Record &r = it.value();
    auto *name = new QLabel(it.key(), panel);
    name->setObjectName(QStringLiteral("StatsTitle"));
    grid->addWidget(name, row, 0);
    // Makes a button showing a shortest or longest duration that leads to the row it was measured
    // at. The row pointer is valid only until the list is next cleared.
    auto focus = [this, panel](uint32_t value, const void *item) {
      auto *b = new QToolButton(panel);
      b->setText(groupedDecimal(value));
      b->setAutoRaise(true);
      auto *target = static_cast<QTreeWidgetItem *>(const_cast<void *>(item));
      connect(b, &QToolButton::clicked, this, [this, target] {
        list_->setCurrentItem(target);
        list_->scrollToItem(target);
        statsMenu_->close();
        list_->setFocus();
      });
      return b;
    };
    grid->addWidget(focus(r.minimum, r.minimumItem), row, 1);
    grid->addWidget(focus(r.maximum, r.maximumItem), row, 2);
    const uint32_t values[] = {r.count, r.meanTicks(), r.deviation()};
    for (int c = 0; c < 3; ++c) {
      auto *l = new QLabel(groupedDecimal(values[c]), panel);
      l->setObjectName(QStringLiteral("StatsLabel"));
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(l, row, 3 + c);
    }
  }
  auto *action = new QWidgetAction(statsMenu_);
  action->setDefaultWidget(panel);
  statsMenu_->addAction(action);
}

QStringList TraceWindow::rowTexts() const
{
  QStringList rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QStringList cells;
    // Trimming removes the blank that the constructor of the row puts behind the entry number.
    for (int c = 0; c < 6; ++c)
      cells << list_->topLevelItem(i)->text(c).trimmed();
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

void TraceWindow::addPopupItems(TolmPopupMenu *menu)
{
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  QAction *enabled = menu->addAction(QStringLiteral("Enabled"));
  enabled->setCheckable(true);
  enabled->setChecked(d && d->isTraceEnabled());
  connect(enabled, &QAction::triggered, this, [this] {
    // Asked for again at the click, since the debugger may have changed or gone since the menu was
    // built.
    SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
    if (!d)
      return;
    // Switches from the debugger's present state, not from the check mark, and keeps the result
    // for save() and applyTraceEnabled().
    enabled_ = !d->isTraceEnabled();
    d->setTraceEnabled(enabled_);
    updateDisplay();
  });
  menu->appendSeparator();
  connect(menu->addAction(QStringLiteral("Reset")), &QAction::triggered, this, [this] {
    if (SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr)
      d->resetTrace();
    updateDisplay();
  });
}

// Passes the remembered flag to the current debugger; without one the flag just stays as it is.
void TraceWindow::applyTraceEnabled()
{
  if (SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr)
    d->setTraceEnabled(enabled_);
}

void TraceWindow::save(QDomDocument &document, QDomElement &parent) const
{
  QDomElement e = document.createElement(QStringLiteral("Trace"));
  e.setAttribute(QStringLiteral("enabled"), enabled_ ? QStringLiteral("Yes") : QStringLiteral("No"));
  parent.appendChild(e);
}

void TraceWindow::restore(const QDomElement &parent)
{
  const QDomElement e = parent.firstChildElement(QStringLiteral("Trace"));
  // A missing element or attribute leaves the flag unchanged, while any value other than "Yes"
  // turns it off.
  if (!e.isNull() && e.hasAttribute(QStringLiteral("enabled")))
    enabled_ = e.attribute(QStringLiteral("enabled")) == QLatin1String("Yes");
}

bool TraceWindow::showProgress(const QString &text, double fraction)
{
  static int last = -1;
  int split = 0;
  // The picture is made on each call because making it is what yields the split; an unchanged
  // split spares only the repainting of the list.
  const QImage picture = ProgressPicture::make(text, fraction, &split);
  if (split == last)
    return false;
  last = split;
  list_->setEmptyPixmap(QPixmap::fromImage(picture));
  list_->viewport()->update();
  return true;
}
