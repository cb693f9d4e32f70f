/*
 * Turns a flat list of symbol locations into a result log grouped by file, with a filter box above
 * it. showReferences() drops the previous result, collects the places per file, reads each file
 * from disk for its source lines, adds one group per file and finally applies whatever text is
 * still in the search box. Filtering only hides, shows and counts rows; it removes none. Stepping
 * through the results is left to the log, and widenToRows() takes width for the pane from a
 * neighbouring splitter column.
 */
#include "ReferencesWindow.h"

#include <algorithm>

#include "Bookmark.h"
#include "BuildLog.h"
#include "LanguageIcons.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListView.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QTreeWidgetItemIterator>

ReferencesWindow::ReferencesWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("References"), QStringLiteral("ReferencesWindow"), parent,
                   QStringLiteral("$ide_references_window"), LanguageIcons::icon(LanguageIcons::Function).pixmap(16))
{
  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 2);
  search_ = new SearchBox(this, QStringLiteral("refine-results-line-edit:flat"), 2);
  search_->setPlaceholderText(QStringLiteral("Search within results"));
  bar->addWidget(search_, 100);
  mainLayout()->addLayout(bar);
  log_ = new BuildLog(this, QStringLiteral("References"));
  mainLayout()->addWidget(log_, 100);
  log_->listView()->setEmptyText(QStringLiteral("No results"));
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &ReferencesWindow::filterResults);
  connect(log_, &BuildLog::locateBookmark, this, &ReferencesWindow::locateBookmark);
}

QSize ReferencesWindow::sizeHint() const
{
  const QSize base = TolmDockWindow::sizeHint();
  // At least 64 average characters of the list's own font; the height stays that of the base
  // class.
  return {std::max(base.width(), log_->listView()->fontMetrics().averageCharWidth() * 64), base.height()};
}

void ReferencesWindow::widenToRows()
{
  // A floating pane shares no column with the editors, and a hidden one has no settled width to
  // compare with.
  if (isFloating() || !isVisible())
    return;
  const int missing = sizeHint().width() - width();
  if (missing <= 0)
    return;
  // The side column that holds the pane, in the splitter that sets the
  // columns' widths: it takes the width from the widest other column,
  // never from the main window's own size, and up to half of the window.
  for (QWidget *column = this; column->parentWidget(); column = column->parentWidget()) {
    // Climbs through plain containers and vertical splitters; the first horizontal splitter above
    // the pane decides, and outer ones are not touched.
    auto *splitter = qobject_cast<QSplitter *>(column->parentWidget());
    if (!splitter || splitter->orientation() != Qt::Horizontal)
      continue;
    const int at = splitter->indexOf(column);
    QList<int> sizes = splitter->sizes();
    if (at < 0 || sizes.size() < 2)
      return;
    // Starts at an index other than the pane's own, so that the pane is never chosen to give width
    // to itself.
    int widest = at == 0 ? 1 : 0;
    for (int i = 0; i < sizes.size(); ++i)
      if (i != at && sizes[i] > sizes[widest])
        widest = i;
    // With a window of 1200, columns {200, 1000}, 180 missing and a neighbour that needs 300,
    // limit is 399 and spare 700, so delta is 180 and the columns become {380, 820}. The sum stays
    // the same, which keeps the window's size.
    const int limit = window()->width() / 2 - 1 - sizes[at];
    const int spare = sizes[widest] - std::max(splitter->widget(widest)->minimumSizeHint().width(),
                                               splitter->widget(widest)->minimumWidth());
    const int delta = std::min({missing, limit, spare});
    if (delta <= 0)
      return;
    sizes[at] += delta;
    sizes[widest] -= delta;
    splitter->setSizes(sizes);
    return;
  }
}

ReferencesWindow::~ReferencesWindow()
{
  // The search box is a child and outlives this destructor's body; a text change while it is torn
  // down must not reach filterResults() on an object already partly destroyed.
  search_->lineEdit()->disconnect(this);
}

TolmListView *ReferencesWindow::listView() const
{
  return log_->listView();
}

void ReferencesWindow::setIndexerAvailable(bool available)
{
  indexer_ = available;
  log_->listView()->setEmptyText(available ? QStringLiteral("No results") : QStringLiteral("No indexer"));
}

// The text in the search box is kept, so it also narrows the next result.
void ReferencesWindow::clear()
{
  log_->clear();
  symbol_.clear();
  matches_ = files_ = hidden_ = 0;
  search_->setBadge(QString());
}

void ReferencesWindow::showReferences(const QString &name, const std::vector<SourceNavigatorModel::Location> &places)
{
  clear();
  symbol_ = name;
  // Now, and again once a pane just shown has taken its place.
  widenToRows();
  QTimer::singleShot(0, this, &ReferencesWindow::widenToRows);
  // The name alone, without a function's parameters.
  const QString shortName = name.section(QLatin1Char('('), 0, 0).trimmed();
  // What is gathered for one file before its group is written: its text lines, the line and column
  // pairs already met, and the places in the order they came.
  struct FileResults
  {
    QStringList lines;
    QSet<QPair<int, int>> seen;
    QList<SourceNavigatorModel::Location> places;
  };
  QMap<QString, FileResults> files;
  // The map sorts by path; this list keeps the files in the order in which they first appear in
  // places.
  QStringList order;
  for (const SourceNavigatorModel::Location &place : places) {
    if (!files.contains(place.file)) {
      order << place.file;
      FileResults &r = files[place.file];
      QFile f(place.file);
      // A file that cannot be opened leaves lines empty; its references are still listed, with no
      // source text.
      if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        r.lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }
    FileResults &r = files[place.file];
    // A place already listed for the file is not listed again.
    if (r.seen.contains({place.line, place.column}))
      continue;
    r.seen.insert({place.line, place.column});
    r.places << place;
  }
  for (const QString &file : std::as_const(order)) {
    FileResults &r = files[file];
    // The file's name, its whole path in the tip.
    BuildLogItem *group = log_->beginGroup(nullptr, QFileInfo(file).fileName(), 0);
    group->setToolTip(0, file);
    for (const SourceNavigatorModel::Location &place : std::as_const(r.places)) {
      // place.line counts from 0. value() gives an empty string for a line past the end, as when
      // the file has become shorter since it was indexed.
      QString text = r.lines.value(place.line);
      int stripped = 0;
      while (stripped < text.size() && text.at(stripped) == QLatin1Char(' '))
        ++stripped;
      text = text.mid(stripped);
      // The column moves left with the spaces removed. If it falls inside them, the highlight is
      // cut at the front: column 2, 4 spaces and a name of 5 give start -2, then length 3 and
      // start 0. With nothing left of the name, start is -1 and the length passed is 0.
      int start = place.column - stripped;
      int length = int(shortName.size());
      if (start < 0) {
        length += start;
        start = length > 0 ? 0 : -1;
      }
      // Bookmarks count lines and columns from 1, the locations from 0.
      Bookmark reference(file, place.line + 1, place.column + 1, text);
      reference.setFindText(shortName);
      log_->addResult(group, reference, 0, start, qMax(length, 0));
      ++matches_;
    }
    log_->endGroup(group, QString(),
                   r.places.size() == 1 ? QStringLiteral("%1 reference") : QStringLiteral("%1 references"));
    group->setExpanded(true);
    ++files_;
  }
  log_->addMessage(QStringLiteral("Find complete"));
  filterResults();
}

void ReferencesWindow::filterResults()
{
  if (!indexer_)
    return;
  const QString filter = search_->lineEdit()->text().trimmed().toLower();
  hidden_ = 0;
  int visible = 0;
  TolmListView *list = log_->listView();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *group = list->topLevelItem(i);
    // A top-level row without children is no file group: it stays visible and is not counted.
    if (group->childCount() == 0)
      continue;
    bool any = false;
    for (int c = 0; c < group->childCount(); ++c) {
      QTreeWidgetItem *row = group->child(c);
      const bool shown = filter.isEmpty() || row->text(0).toLower().contains(filter);
      row->setHidden(!shown);
      if (shown) {
        ++visible;
        any = true;
      } else {
        ++hidden_;
      }
    }
    group->setHidden(!any);
  }
  // The badge counts matching rows over all groups. A filter on a log without any reference rows
  // shows no badge, since nothing was hidden.
  if (filter.isEmpty())
    search_->setBadge(QString());
  else if (visible > 0)
    search_->setBadge(QStringLiteral("%1 submatches").arg(visible));
  else if (hidden_ > 0)
    search_->setBadge(QStringLiteral("No match"), TolmLinearGradient(1 | 0xF00));
  else
    search_->setBadge(QString());
}

bool ReferencesWindow::locateNext()
{
  return log_->locateNext();
}

bool ReferencesWindow::locatePrevious()
{
  return log_->locatePrevious();
}
