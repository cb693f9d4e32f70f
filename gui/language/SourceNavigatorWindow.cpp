/*
 * Shows the symbols indexed from the project's sources as rows under category headings, and passes
 * the chosen one on through signals as a location or a list of references. update() asks provider_
 * for the sources, has the model index them through bridge_ while it paints progress, logs the
 * parse reports and then builds the rows. The rows hold plain pointers to the model's entries, so
 * list and model have to be emptied together, as invalidate() does. stopRequested_ links the stop
 * action to a running index, and the search text is applied again after each successful build.
 */
#include "SourceNavigatorWindow.h"

#include "Bookmark.h"
#include "BuildLog.h"
#include "LanguageIcons.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "GlassBars.h"
#include "TolmLinearGradient.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The item data role under which a symbol row stores the address of its model entry; headings
// never set it.
constexpr int EntryRole = Qt::UserRole + 1;

QIcon categoryIcon(int category)
{
  switch (category) {
  case SourceNavigatorModel::Functions:
    return LanguageIcons::icon(LanguageIcons::Function);
  case SourceNavigatorModel::Variables:
    return LanguageIcons::icon(LanguageIcons::Variable);
  default:
    return LanguageIcons::icon(LanguageIcons::Class);
  }
}

// A sheet of text lines: the log's button.
QIcon logIcon()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(110, 110, 110));
  p.setBrush(Qt::white);
  p.drawRect(2, 0, 11, 15);
  p.setPen(QColor(60, 100, 170));
  // Lines at y 3, 6, 9 and 12; the last ends at x 8 instead of 11, like the end of a paragraph.
  for (int y = 3; y <= 12; y += 3)
    p.drawLine(4, y, y == 12 ? 8 : 11, y);
  return QIcon(pixmap);
}

// Gives null for no item and for a heading, whose missing data converts to a null pointer. The
// entry belongs to the model, so the result must not be kept across a new index or a clear.
const SourceNavigatorModel::Entry *entryOf(const QTreeWidgetItem *item)
{
  return item ? static_cast<const SourceNavigatorModel::Entry *>(item->data(0, EntryRole).value<const void *>())
              : nullptr;
}
} // namespace

SourceNavigatorWindow::SourceNavigatorWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Source &Navigator"), QStringLiteral("SourceNavigatorWindow"), parent,
                   QStringLiteral("$ide_source_navigator"), LanguageIcons::icon(LanguageIcons::Class).pixmap(16))
{
  // The icon text is the plain label that text-only tool buttons show and action() searches; the
  // menu text carries the mnemonic. A null name leaves the object name empty.
  const auto make = [this](const char *text, const char *menuText, const char *name, const char *tip) {
    auto *a = new QAction(QString::fromUtf8(menuText), this);
    a->setIconText(QString::fromUtf8(text));
    if (name)
      a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QString::fromUtf8(tip));
    return a;
  };
  goToDefinition_ = make("Go To Definition", "Go To &Definition", "SymbolBrowserGoToDefinition",
                         "Displays a symbol definition.");
  goToDeclaration_ = make("Go To Declaration", "Go To &Declaration", "SymbolBrowserGoToDeclaration",
                          "Displays a symbol declaration.");
  findReferences_ = make("Find References", "Find &References", nullptr,
                         "Find all references to a symbol in the solution");
  refresh_ = make("Refresh", "&Refresh", "SourceBrowserRefresh",
                  "Re-parses the project and synchronizes the source navigator display.");
  stop_ = make("Stop", "&Stop", "SourceBrowserStop", "Stops the project parsing.");
  showLog_ = make("Show Source Navigator Log", "&Show Source Navigator Log", "SourceBrowserShowLog",
                  "Shows the source navigator log.");
  // These three depend on the current row and are set by selectionChanged(); stop is enabled only
  // while update() is indexing.
  goToDefinition_->setEnabled(false);
  goToDeclaration_->setEnabled(false);
  findReferences_->setEnabled(false);
  stop_->setEnabled(false);

  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(2);
  search_ = new SearchBox(nullptr, QStringLiteral("NavigatorSearchBox"));
  search_->setPlaceholderText(QStringLiteral("Search Symbols"));
  search_->setEscapeMode(SearchBox::EscapeClears);
  // The search takes the strip's spare room but may narrow below its
  // preferred width: otherwise that width (seventeen characters of the
  // font) and the buttons' labels make the window wider than a narrow dock
  // group, its right edge out of sight.
  search_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  bar->addWidget(search_, 1);
  // The log's button is an icon: the strip keeps its room for the search.
  showLog_->setIcon(logIcon());
  for (QAction *a : {refresh_, stop_, showLog_}) {
    auto *button = new QToolButton;
    button->setDefaultAction(a);
    button->setAutoRaise(true);
    button->setToolButtonStyle(a == showLog_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    bar->addWidget(button);
  }
  mainLayout()->addLayout(bar);

  list_ = new TolmListView(this, QStringLiteral("source-browser-class-view"));
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Object")});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setUniformRowHeights(true);
  list_->setEmptyText(message_);
  mainLayout()->addWidget(list_, 1);
  search_->setListView(list_, true);
  // With this policy Qt builds the context menu from the actions added to the list itself.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  list_->addAction(goToDefinition_);
  list_->addAction(goToDeclaration_);
  list_->addAction(findReferences_);

  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &SourceNavigatorWindow::filterTextChanged);
  connect(list_, &QTreeWidget::currentItemChanged, this, &SourceNavigatorWindow::selectionChanged);
  connect(list_, &QTreeWidget::itemActivated, this, &SourceNavigatorWindow::goToDefinition);
  connect(goToDefinition_, &QAction::triggered, this, &SourceNavigatorWindow::goToDefinition);
  connect(goToDeclaration_, &QAction::triggered, this, &SourceNavigatorWindow::goToDeclaration);
  connect(findReferences_, &QAction::triggered, this, &SourceNavigatorWindow::findReferences);
  connect(refresh_, &QAction::triggered, this, &SourceNavigatorWindow::refresh);
  connect(stop_, &QAction::triggered, this, &SourceNavigatorWindow::stop);
  connect(showLog_, &QAction::triggered, this, &SourceNavigatorWindow::showLog);
}

// Creates the log on first use. log_ is set before the signal goes out, so a receiver that calls
// this method again gets the same log instead of creating another.
BuildLog *SourceNavigatorWindow::navigatorLog()
{
  if (!log_) {
    // Kept hidden here until the output window takes it as a pane.
    log_ = new BuildLog(this, QStringLiteral("Source Navigator"));
    log_->hide();
    emit logCreated(log_);
  }
  return log_;
}

void SourceNavigatorWindow::showLog()
{
  // Called for its effect: the log has to exist, and have been announced, before anyone is asked
  // to show it.
  navigatorLog();
  emit showLogRequested();
}

SourceNavigatorWindow::~SourceNavigatorWindow()
{
  // Both widgets are children and are destroyed after this body has run. Their signals during that
  // time would call slots that use members already gone.
  search_->lineEdit()->disconnect(this);
  list_->disconnect(this);
}

// Matches the icon text or the object name, so "Refresh" and "SourceBrowserRefresh" both find the
// refresh action. The find references action has no object name and is found by its text only.
// Null if nothing matches.
QAction *SourceNavigatorWindow::action(const QString &text) const
{
  for (QAction *a : findChildren<QAction *>())
    if (a->iconText() == text || a->objectName() == text)
      return a;
  return nullptr;
}

void SourceNavigatorWindow::update()
{
  sources_ = provider_ ? provider_() : QList<ClangNavigator::ProjectSource>();
  // Without sources the list and its message stay as they are; after refresh() that is the "No
  // project" set by invalidate().
  if (sources_.isEmpty())
    return;
  if (!bridge_) {
    message_ = QStringLiteral("No indexer");
    list_->setEmptyText(message_);
    return;
  }
  state_ = Indexing;
  // The old rows point into the model's entries and must go before the model is indexed again.
  list_->clear();
  // Indexing runs inside this call, so a second run must not be started from the action meanwhile.
  refresh_->setEnabled(false);
  stop_->setEnabled(true);
  stopRequested_ = false;
  BuildLog *log = navigatorLog();
  log->clear();
  const QDateTime start = QDateTime::currentDateTime();
  // The progress picture, drawn again only when the bar's fill changes.
  const int total = int(sources_.size());
  // No fill is ever -1, so the first call always draws the empty bar.
  int done = 0, drawn = -1;
  auto showProgress = [&] {
    const int filled = indexingBarFill(done, total);
    if (filled == drawn)
      return;
    drawn = filled;
    list_->setEmptyPixmap(indexingPicture(done, total));
    // repaint() paints at once; a scheduled update would wait for the event loop, which this call
    // is holding up.
    list_->viewport()->repaint();
    emit indexingProgress(done, total);
  };
  showProgress();
  // The callback counts a step, refreshes the picture and hands the stop flag back to the model.
  // It may capture the locals by reference because the model is finished with it when index()
  // returns.
  model_.index(bridge_, sources_, [this, &done, &showProgress] {
    ++done;
    showProgress();
    return stopRequested_;
  });
  // A stop throws away everything, even if the request came during the last source: model and list
  // are emptied and the actions reset.
  if (stopRequested_) {
    invalidate();
    return;
  }
  // A source that did not parse, or the arguments and diagnostics of one
  // that did with any.
  for (const SourceNavigatorModel::ParseReport &report : model_.reports()) {
    log->beginGroup(QStringLiteral("Parsing ") + report.path, 0);
    if (report.failed) {
      log->addError(QStringLiteral("Parsing failed"));
    } else {
      log->addMessage(report.arguments.join(QLatin1Char(' ')));
      for (const SourceNavigatorModel::Diagnostic &d : report.diagnostics)
        log->addResult(Bookmark(d.file, d.line, d.column, d.message, d.kind), d.kind);
    }
    log->endGroup();
  }
  log->addSuccess(QStringLiteral("Project indexed"), BuildLogItem::Timed | BuildLogItem::RateFiles, start,
                  int(sources_.size()));
  message_ = QStringLiteral("Project indexed");
  list_->setEmptyText(message_);
  refresh_->setEnabled(true);
  stop_->setEnabled(false);
  list_->suspendSorting();
  // One heading per category, made when its first entry turns up, so a category without symbols
  // gets none. The category is used as the index and must lie within 0 to 3.
  QTreeWidgetItem *headers[4] = {nullptr, nullptr, nullptr, nullptr};
  for (const auto &entry : model_.entries()) {
    QTreeWidgetItem *&header = headers[entry.category];
    if (!header) {
      header = new TolmListViewItem(list_, {SourceNavigatorModel::categoryName(entry.category)});
      header->setExpanded(true);
      static_cast<TolmListViewItem *>(header)->setBold(true);
    }
    auto *item = new TolmListViewItem(header, {entry.displayName, entry.usr});
    item->setPixmap(0, categoryIcon(entry.category).pixmap(16));
    // Stores the entry's address, not a copy; entryOf() reads it back.
    item->setData(0, EntryRole, QVariant::fromValue(static_cast<const void *>(&entry)));
  }
  for (QTreeWidgetItem *header : headers)
    if (header)
      header->setExpanded(true);
  // The sort column is set while sorting is still suspended, so the rows are put in order once all
  // of them are there.
  list_->setSorting(0, true);
  list_->resumeSorting();
  state_ = Indexed;
  // Applies a search text typed before or during indexing to the new rows and brings the actions
  // in line with the selection.
  filterTextChanged();
}

int SourceNavigatorWindow::indexingBarFill(int done, int total)
{
  // The bar's inner width in pixels that the fraction fills.
  const int inner = kIndexingBarWidth - 2;
  // For a bar 102 wide the inner width is 100, and 1 of 3 sources fills 33. The product is taken
  // in 64 bits so that a large count cannot overflow it, done is held within 0 to total, and a
  // total of 0 gives an empty bar.
  return total > 0 ? int(qint64(inner) * qBound(0, done, total) / total) : 0;
}

// Draws the label above the progress bar, each centred in the width of the wider one.
QPixmap SourceNavigatorWindow::indexingPicture(int done, int total) const
{
  const QPixmap label = gradientTextPixmap(TolmLinearGradient(0xF21), QStringLiteral("Indexing"), list_->font(), 15, 10);
  const qreal ratio = label.devicePixelRatio();
  const QSize labelSize = label.deviceIndependentSize().toSize();
  const int width = qMax(labelSize.width(), kIndexingBarWidth);
  const int barHeight = 12, gap = 6;
  // The pixmap is allocated in device pixels and then given the label's ratio, so the drawing
  // below works in logical units and stays sharp on dense screens.
  QPixmap picture(QSize(width, labelSize.height() + gap + barHeight) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.drawPixmap((width - labelSize.width()) / 2, 0, label);
  // The total is raised to at least 1, so the bar has a valid range even with no sources.
  paintProgressBar(p, (width - kIndexingBarWidth) / 2, labelSize.height() + gap, kIndexingBarWidth, barHeight,
                   qMax(total, 1), qBound(0, done, qMax(total, 1)));
  return picture;
}

// Returns to the state without an index. Setting stopRequested_ also ends a run in progress at its
// next callback; update() clears the flag when it starts a new one.
void SourceNavigatorWindow::invalidate()
{
  model_.clear();
  message_ = QStringLiteral("No project");
  list_->setEmptyText(message_);
  list_->clear();
  refresh_->setEnabled(true);
  stop_->setEnabled(false);
  stopRequested_ = true;
  state_ = NotIndexed;
}

// The order matters: invalidate() sets the stop flag and empties the model, which after update()
// would discard the fresh index.
void SourceNavigatorWindow::refresh()
{
  invalidate();
  update();
}

void SourceNavigatorWindow::stop()
{
  // Only asks: update() does the clearing once the model has returned.
  stopRequested_ = true;
}

void SourceNavigatorWindow::filterTextChanged()
{
  if (!bridge_)
    return;
  // If the list has rows, an empty view can only come from the filter; otherwise message_ tells
  // why nothing is there.
  list_->setEmptyText(list_->topLevelItemCount() ? QStringLiteral("No matches") : message_);
  const QString text = search_->text().trimmed().toLower();
  for (int h = 0; h < list_->topLevelItemCount(); ++h) {
    QTreeWidgetItem *header = list_->topLevelItem(h);
    int shown = 0;
    for (int i = 0; i < header->childCount(); ++i) {
      auto *item = static_cast<TolmListViewItem *>(header->child(i));
      // Searches only the part before the parameters: in "draw(int x)" the text "raw" is found at
      // 1, while "int" gives -1 and hides the row. As that part starts the row's text, the
      // position also serves for the highlight. An empty filter counts as found at 0 but is passed
      // to setMatch() as -1 with length 0.
      const int at = text.isEmpty() ? 0 : item->text(0).section(QLatin1Char('('), 0, 0).toLower().indexOf(text);
      item->setHidden(at < 0);
      item->setMatch(text.isEmpty() ? -1 : at, text.isEmpty() ? 0 : text.size(), QColor(255, 236, 130));
      shown += at >= 0;
    }
    header->setHidden(!text.isEmpty() && shown == 0);
    // While filtering a heading counts its rows shown.
    const QString title = header->text(0).section(QLatin1String(" ("), 0, 0);
    header->setText(0, text.isEmpty() ? title : title + QStringLiteral(" (%1)").arg(shown));
    if (!text.isEmpty() && shown)
      header->setExpanded(true);
  }
  // A hidden row must not stay current, or the actions would work on a symbol the user cannot see.
  if (list_->currentItem() && list_->currentItem()->isHidden())
    list_->setCurrentItem(nullptr);
  // Needed even if the current row did not change, as after a rebuild, when no signal may have
  // come from the list.
  selectionChanged();
}

const SourceNavigatorModel::Entry *SourceNavigatorWindow::currentEntry() const
{
  return entryOf(list_->currentItem());
}

// An entry is either a definition or a declaration, so at most one of the two go-to actions is
// enabled. With a heading or nothing current, all three are off.
void SourceNavigatorWindow::selectionChanged()
{
  const SourceNavigatorModel::Entry *entry = currentEntry();
  goToDefinition_->setEnabled(entry && entry->isDefinition);
  goToDeclaration_->setEnabled(entry && !entry->isDefinition);
  findReferences_->setEnabled(entry != nullptr);
}

void SourceNavigatorWindow::goToDefinition()
{
  if (const SourceNavigatorModel::Entry *entry = currentEntry())
    if (entry->location.line >= 0)
      emit openLocation(entry->location.file, entry->location.line, entry->location.column);
}

void SourceNavigatorWindow::goToDeclaration()
{
  // An entry has a single location, and isDefinition tells which kind it is, so both actions open
  // it the same way.
  goToDefinition();
}

void SourceNavigatorWindow::findReferences()
{
  const SourceNavigatorModel::Entry *entry = currentEntry();
  if (!entry)
    return;
  // The search goes by the entry's usr, over the sources taken at the last update(); the display
  // name only labels the result.
  emit referencesFound(entry->displayName, SourceNavigatorModel::references(bridge_, sources_, entry->usr));
}
