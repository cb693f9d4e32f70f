#include "ReferencesWindow.h"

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
#include <QMap>
#include <QSet>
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
  // Wide enough for a reference row (file, line and the source text) in
  // the narrow side columns of the main window.
  setMinimumWidth(log_->listView()->fontMetrics().averageCharWidth() * 64);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &ReferencesWindow::filterResults);
  connect(log_, &BuildLog::locateBookmark, this, &ReferencesWindow::locateBookmark);
}

ReferencesWindow::~ReferencesWindow()
{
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
  // The name alone, without a function's parameters.
  const QString shortName = name.section(QLatin1Char('('), 0, 0).trimmed();
  struct FileResults
  {
    QStringList lines;
    QSet<QPair<int, int>> seen;
    QList<SourceNavigatorModel::Location> places;
  };
  QMap<QString, FileResults> files;
  QStringList order;
  for (const SourceNavigatorModel::Location &place : places) {
    if (!files.contains(place.file)) {
      order << place.file;
      FileResults &r = files[place.file];
      QFile f(place.file);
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
      QString text = r.lines.value(place.line);
      int stripped = 0;
      while (stripped < text.size() && text.at(stripped) == QLatin1Char(' '))
        ++stripped;
      text = text.mid(stripped);
      int start = place.column - stripped;
      int length = int(shortName.size());
      if (start < 0) {
        length += start;
        start = length > 0 ? 0 : -1;
      }
      log_->addResult(group, Bookmark(file, place.line + 1, place.column + 1, text), 0, start, qMax(length, 0));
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
