#include "BookmarksWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PaletteStrip.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QVBoxLayout>

BookmarksWindow::BookmarksWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Boo&kmarks"), QStringLiteral("BookmarksWindow"), parent,
                   QStringLiteral("$ide_bookmarks_window"))
{
  list_ = new TolmListView(this, QStringLiteral("Bookmarks"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QString(), QStringLiteral("Location"), QStringLiteral("Text")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEmptyText(QStringLiteral("No bookmarks"));
  list_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  list_->header()->resizeSection(0, 40);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(true);
  mainLayout()->addWidget(list_);
  connect(list_, &QTreeWidget::itemActivated, this, [this] { goToBookmark(); });
}

namespace {

// The fill named by "Environment/Bookmark Default Fill"; blue without one.
int defaultBookmarkFill()
{
  paletteNames(); // builds the registry of fill names
  QString name;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(QStringLiteral("Environment/Bookmark Default Fill")))
      name = value->propertyValue();
  const int fill = fillForPaletteName(name);
  return fill ? fill : fillForPaletteName(QStringLiteral("Blue"));
}

} // namespace

QString BookmarksWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

void BookmarksWindow::refill(int current)
{
  list_->clear();
  const QList<EditorBookmarkTable::Mark> &marks = table_.marks();
  for (int i = 0; i < marks.size(); ++i) {
    const EditorBookmarkTable::Mark &m = marks[i];
    auto *row = new TolmListViewItem(list_, list_->topLevelItemCount() ? list_->topLevelItem(list_->topLevelItemCount() - 1) : nullptr,
                                     {m.number < 0 ? QString::number(-m.number) : QString(),
                                      QStringLiteral("%1 : %2").arg(QFileInfo(m.path).fileName()).arg(m.line + 1),
                                      m.extra});
    row->setColumnFill(0, m.fill);
    if (const QPixmap *swatch = paletteSwatchPixmap(m.fill))
      row->setPixmap(0, *swatch);
    row->setToolTip(1, m.path.toHtmlEscaped());
    row->setData(0, Qt::UserRole, i);
  }
  if (current >= 0 && current < list_->topLevelItemCount()) {
    list_->setCurrentItem(list_->topLevelItem(current));
    list_->scrollToItem(list_->topLevelItem(current));
  }
}

int BookmarksWindow::currentIndex() const
{
  QTreeWidgetItem *item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

void BookmarksWindow::addBookmark(const QString &path, int line, int column, int number, int fill,
                                  const QString &lineText)
{
  if (fill == 0)
    fill = defaultBookmarkFill();
  refill(table_.add(path, line, column, number, fill, lineText));
}

void BookmarksWindow::clearBookmark(const QString &path, int line)
{
  if (table_.clear(path, line))
    refill(table_.marks().isEmpty() ? -1 : 0);
}

void BookmarksWindow::dropBookmark(int k, const QString &path, int line, int column, const QString &lineText)
{
  table_.removeNumber(-k);
  addBookmark(path, line, column, -k, 0, lineText);
}

void BookmarksWindow::goToBookmark(int k)
{
  const int i = table_.findNumber(-k);
  if (i >= 0)
    goToRow(i, QString());
}

void BookmarksWindow::goToRow(int row, const QString &text)
{
  QTreeWidgetItem *item = list_->topLevelItem(row);
  if (!item)
    return;
  list_->setCurrentItem(item);
  list_->scrollToItem(item);
  const EditorBookmarkTable::Mark &m = table_.marks().at(row);
  Bookmark b(m.path, m.line + 1, m.column + 1, m.extra.isEmpty() ? QStringLiteral("At '%1'").arg(m.path) : m.extra);
  b.setColour(m.fill);
  const QDateTime now = QDateTime::currentDateTime();
  b.setCreated(now);
  b.setLastVisited(now);
  b.setLastClosed(now);
  if (!text.isEmpty())
    emit message(text);
  emit locateBookmark(b);
}

void BookmarksWindow::goToBookmark() { goToRow(currentIndex(), QString()); }

void BookmarksWindow::nextBookmark()
{
  const int n = list_->topLevelItemCount();
  if (n == 0) {
    emit message(QStringLiteral("No bookmarks"));
    return;
  }
  const int at = currentIndex();
  if (at < 0)
    goToRow(0, QString());
  else if (at + 1 < n)
    goToRow(at + 1, QString());
  else
    goToRow(0, QStringLiteral("Search wrapped, now at first bookmark"));
}

void BookmarksWindow::prevBookmark()
{
  const int n = list_->topLevelItemCount();
  if (n == 0) {
    emit message(QStringLiteral("No bookmarks"));
    return;
  }
  const int at = currentIndex();
  if (at > 0)
    goToRow(at - 1, QString());
  else
    goToRow(n - 1, QStringLiteral("Search wrapped, now at last bookmark"));
}

void BookmarksWindow::firstBookmark()
{
  if (list_->topLevelItemCount() == 0)
    emit message(QStringLiteral("No bookmarks"));
  else
    goToRow(0, QString());
}

void BookmarksWindow::lastBookmark()
{
  if (list_->topLevelItemCount() == 0)
    emit message(QStringLiteral("No bookmarks"));
  else
    goToRow(list_->topLevelItemCount() - 1, QString());
}

void BookmarksWindow::deleteBookmark()
{
  const int at = currentIndex();
  if (at < 0)
    return;
  table_.removeAt(at);
  refill(table_.marks().isEmpty() ? -1 : 0);
}

void BookmarksWindow::editorLinesChanged(const QString &path, int line, int delta)
{
  const int at = currentIndex();
  table_.editorLinesChanged(path, line, delta);
  refill(qMin(at, int(table_.marks().size()) - 1));
}

void BookmarksWindow::setBookmarkFlag(const QString &paletteName)
{
  const int at = currentIndex();
  if (at < 0)
    return;
  table_.setFill(at, fillForPaletteName(paletteName));
  refill(at);
}
