/*
 * Lists the bookmarks set in the editors and carries out the commands on them. The table holds the
 * marks and the list only displays them: each change goes to the table, then refill() rebuilds the
 * list so that row i shows mark i, an agreement the row-based methods rely on. Signals tell the
 * outside which line lost its mark and which place to show. Lines and columns count from 0 in the
 * table and from 1 in the list text and in Bookmark objects. A numbered bookmark k is stored as
 * -k, and 0 means no number.
 */
#include "BookmarksWindow.h"
#include "Path.h"

#include "BookmarkDrag.h"
#include "BookmarkEditDialog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PaletteStrip.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"
#include "WindowSetting.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QWidgetAction>

BookmarksWindow::BookmarksWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Boo&kmarks"), QStringLiteral("BookmarksWindow"), parent,
                   QStringLiteral("$ide_bookmarks_window"))
{
  list_ = new TolmListView(this, QStringLiteral("Bookmarks"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QString(), QStringLiteral("File Location"), QStringLiteral("Text")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEmptyText(QStringLiteral("No bookmarks"));
  list_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  list_->header()->resizeSection(0, 40);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(true);
  mainLayout()->addWidget(list_);
  setFocusProxy(list_);
  // A lambda picks the version of goToBookmark() without arguments and drops the ones the signal
  // sends.
  connect(list_, &QTreeWidget::itemActivated, this, [this] { goToBookmark(); });
  // Mouse events of an item view arrive at its viewport, so the filter for dragging has to sit
  // there.
  list_->viewport()->installEventFilter(this);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    QTreeWidgetItem *item = list_->itemAt(pos);
    if (item)
      list_->setCurrentItem(item);
    // The menu belongs to this handler, which deletes it after exec() returns. A click beside the
    // rows gives no menu.
    if (QMenu *menu = contextMenuFor(item, list_->header()->logicalIndexAt(pos.x()))) {
      menu->exec(list_->viewport()->mapToGlobal(pos));
      delete menu;
    }
  });

  // Holds the answer of the confirmation box in clearAllBookmarks().
  autoconfirm_ = windowSetting(new PropertyClass(QStringLiteral("Windows/Bookmarks/Autoconfirm Delete"),
                                                 QStringLiteral("(Internal)"), QStringLiteral("Bookmarks"),
                                                 QStringLiteral("Autoconfirm Delete"),
                                                 QStringLiteral("Ask before bookmarks are deleted."), true),
                               this);

  // The default fill of new bookmarks: a swatch button with the palette.
  defaultFill_ = new TolmToolButton(this, QStringLiteral("DefaultBookmarkWidget"));
  defaultFill_->setAutoRaise(true);
  defaultFill_->setToolTip(QStringLiteral("Default Bookmark Fill"));
  defaultFill_->setPopupMode(QToolButton::InstantPopup);
  auto *popup = new TolmPopupMenu(defaultFill_);
  auto *strip = new PaletteStrip(popup, QStringLiteral("default-bookmark-fill-strip"), 1, false);
  auto *stripAction = new QWidgetAction(popup);
  stripAction->setDefaultWidget(strip);
  popup->addAction(stripAction);
  // Choosing a swatch writes the setting and closes the menu, which a widget inside a menu does
  // not do by itself.
  connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, [this, popup](const QString &name) {
    setDefaultBookmarkFill(name);
    popup->close();
  });
  defaultFill_->setMenu(popup);
  // Called by hand to give the button its first swatch; it needs defaultFill_ to be set already.
  settingChanged(QStringLiteral("Environment/Bookmark Default Fill"));
  GUIBuilder::registerWidget(defaultFill_, QStringLiteral("DefaultBookmarkWidget"));
  toolStrip()->addWidget(defaultFill_);
  toolStrip()->addStretch(1);
  // The callback uses this window, so the connection is kept for the destructor to cut.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  // The main window's bookmark commands.
  struct Command
  {
    const char *name;
    void (BookmarksWindow::*slot)();
  };
  const Command commands[] = {{"BookmarkEdit", &BookmarksWindow::editBookmark},
                              {"BookmarkGoTo", &BookmarksWindow::goToBookmark},
                              {"BookmarkDelete", &BookmarksWindow::deleteBookmark}};
  // Commands that the GUI builder does not know, or that are not actions, are left out without a
  // message.
  for (const Command &c : commands)
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(c.name))))
      connect(action, &QAction::triggered, this, c.slot);
  if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("BookmarkClearAll"))))
    connect(action, &QAction::triggered, this, [this] { clearAllBookmarks(false); });
}

bool BookmarksWindow::eventFilter(QObject *watched, QEvent *event)
{
  // A row dragged out of the list carries its bookmark.
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The press is only noted and passed on, so the list still selects the row under the mouse.
      pressPos_ = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
      auto *move = static_cast<QMouseEvent *>(event);
      const int row = currentIndex();
      // A drag needs the left button, a current row and enough distance from the press.
      if ((move->buttons() & Qt::LeftButton) && row >= 0 &&
          (move->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        BookmarkDrag::start(list_, bookmarkForEdit(row));
        // The move is consumed, so the list does not also handle it as a selection by mouse.
        return true;
      }
    }
  }
  return TolmDockWindow::eventFilter(watched, event);
}

// Without disconnecting, the settings could call into a destroyed window. The instance is fetched
// again because it may be null by now.
BookmarksWindow::~BookmarksWindow()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && settingsConnection_)
    settings->disconnectSettingChanged(settingsConnection_);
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
  // A fill of 0 means the name is unknown or empty, and blue takes its place.
  const int fill = fillForPaletteName(name);
  return fill ? fill : fillForPaletteName(QStringLiteral("Blue"));
}

} // namespace

// Runs for every changed setting and ignores all but the default fill.
void BookmarksWindow::settingChanged(const QString &key)
{
  if (key != QLatin1String("Environment/Bookmark Default Fill") || !defaultFill_)
    return;
  if (const QPixmap *swatch = paletteSwatchPixmap(defaultBookmarkFill()))
    defaultFill_->setIcon(QIcon(*swatch));
}

// Only writes the setting; the swatch on the button is set in settingChanged(). Without settings
// or without this option it does nothing.
void BookmarksWindow::setDefaultBookmarkFill(const QString &name)
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(QStringLiteral("Environment/Bookmark Default Fill")))
      value->setPropertyValue(name);
}

// Builds the menu for a top-level row, or returns null. The fill column offers just the palette,
// the other columns the full set of commands. The caller shows the menu and deletes it.
QMenu *BookmarksWindow::contextMenuFor(QTreeWidgetItem *item, int column)
{
  if (!item || list_->indexOfTopLevelItem(item) < 0)
    return nullptr;
  // The commands in the menu work on the current row, so the clicked row has to become current
  // first.
  list_->setCurrentItem(item);
  auto *menu = new TolmPopupMenu(this, QStringLiteral("bookmark-context-menu"));
  // Puts a palette into the given menu. The same code serves the fill column's menu and the flag
  // submenu.
  auto addStrip = [this](QMenu *into) {
    auto *strip = new PaletteStrip(into, QStringLiteral("bookmark-flag-strip"), 1, true);
    auto *action = new QWidgetAction(into);
    action->setDefaultWidget(strip);
    into->addAction(action);
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, [this, into](const QString &name) {
      setBookmarkFlag(name);
      into->close();
    });
  };
  if (column == 0) {
    addStrip(menu);
    return menu;
  }
  // Prefers the application's shared action, so its state and shortcut show here too. Without one,
  // a local entry with the same object name runs the given slot.
  auto command = [&](const char *name, const QString &text, auto slot) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      menu->addAction(action);
    else
      menu->addAction(text, this, slot)->setObjectName(QString::fromLatin1(name));
  };
  command("BookmarkDelete", QStringLiteral("&Delete Bookmark"), [this] { deleteBookmark(); });
  command("BookmarkGoTo", QStringLiteral("&Go To Bookmark"), [this] { goToBookmark(); });
  menu->addSeparator();
  command("BookmarkClearAll", QStringLiteral("&Clear All Bookmarks"), [this] { clearAllBookmarks(false); });
  QMenu *flag = menu->addMenu(QStringLiteral("Fla&g"));
  addStrip(flag);
  return menu;
}

// Empties the table and announces each removed mark. With noConfirm nothing is asked, as when a
// session is restored.
void BookmarksWindow::clearAllBookmarks(bool noConfirm)
{
  if (table_.marks().isEmpty())
    return;
  if (!noConfirm) {
    const int answer = TolmMessageBox::run(
      TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()), QStringLiteral("Delete all bookmarks"),
      QStringLiteral("Are you sure you wish to delete all bookmarks from the ") + caption() + QStringLiteral(" list?"),
      TolmDialog::Ok | TolmDialog::AnswerIfFalse, TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton,
      0, autoconfirm_);
    // Only the OK answer, 1, goes on. Cancel is both the default and the escape button.
    if (answer != 1)
      return;
  }
  // One by one, so that each editor loses its line mark.
  while (!table_.marks().isEmpty()) {
    // A copy, since removeAt() would leave a reference dangling. The mark is gone from the table
    // before the signal goes out.
    const EditorBookmarkTable::Mark m = table_.marks().first();
    table_.removeAt(0);
    emit bookmarkRemoved(m.path, m.line);
  }
  refill(-1);
}

Bookmark BookmarksWindow::bookmarkForEdit(int row) const
{
  if (row < 0 || row >= table_.marks().size())
    return Bookmark();
  const EditorBookmarkTable::Mark &m = table_.marks().at(row);
  const QTreeWidgetItem *item = list_->topLevelItem(row);
  return Bookmark(m.path, m.line + 1, m.column + 1, item ? item->text(2) : m.extra);
}

void BookmarksWindow::editBookmark()
{
  const int row = currentIndex();
  if (row < 0)
    return;
  // No store: the dialog shows the bookmark, accepting changes nothing.
  BookmarkEditDialog dialog(bookmarkForEdit(row), nullptr, this);
  dialog.exec();
}

// Writes one element per mark in table order. Lines and columns are saved counting from 0 and the
// number in its negative form, which is what restoreSession() expects; the fill is saved by name.
void BookmarksWindow::saveSession(QDomElement &element) const
{
  QDomDocument document = element.ownerDocument();
  for (const EditorBookmarkTable::Mark &m : table_.marks()) {
    QDomElement e = document.createElement(QStringLiteral("BookmarkItem"));
    e.setAttribute(QStringLiteral("path"), m.path);
    e.setAttribute(QStringLiteral("line"), m.line);
    e.setAttribute(QStringLiteral("column"), m.column);
    e.setAttribute(QStringLiteral("number"), m.number);
    e.setAttribute(QStringLiteral("fill"), TolmLinearGradient::paletteName(m.fill));
    e.setAttribute(QStringLiteral("text"), m.extra);
    element.appendChild(e);
  }
}

void BookmarksWindow::restoreSession(const QDomElement &element)
{
  // The old marks go first and without a question; each still emits bookmarkRemoved, so editors
  // drop their line marks.
  clearAllBookmarks(true);
  // Builds the registry of fill names that fillForPaletteName() needs below.
  paletteNames();
  for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() != QLatin1String("BookmarkItem"))
      continue;
    const QString path = e.attribute(QStringLiteral("path"));
    bool ok = false;
    const int line = e.attribute(QStringLiteral("line")).toInt(&ok);
    // An element without a path or with a missing, non-numeric or negative line is skipped; the
    // rest still load.
    if (path.isEmpty() || !ok || line < 0)
      continue;
    // A missing or negative column becomes 0.
    const int column = qMax(0, e.attribute(QStringLiteral("column")).toInt());
    const int number = e.attribute(QStringLiteral("number")).toInt();
    int fill = fillForPaletteName(e.attribute(QStringLiteral("fill")));
    if (fill == 0)
      fill = defaultBookmarkFill();
    // Only 0 and -1 to -9 are accepted as numbers. A saved 4 or -12 keeps its bookmark but loses
    // the number.
    table_.add(path, line, column, number >= -9 && number <= 0 ? number : 0, fill, e.attribute(QStringLiteral("text")));
  }
  // bookmarksChanged comes from refill(), then bookmarksRestored follows, also when nothing was
  // loaded.
  refill(table_.marks().isEmpty() ? -1 : 0);
  emit bookmarksRestored();
}

QString BookmarksWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

// Rebuilds all rows from the table and selects the given one; -1 selects none. The old items are
// deleted, so item pointers must not be kept across this call.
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
  emit bookmarksChanged();
}

// Returns the current row, which is also the index of its mark in the table, or -1 without one.
int BookmarksWindow::currentIndex() const
{
  QTreeWidgetItem *item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

void BookmarksWindow::addBookmark(const QString &path, int line, int column, int number, int fill,
                                  const QString &lineText)
{
  // A fill of 0 asks for the default fill.
  if (fill == 0)
    fill = defaultBookmarkFill();
  // add() returns the row to select, which goes straight to refill().
  refill(table_.add(path, line, column, number, fill, lineText));
}

void BookmarksWindow::clearBookmark(const QString &path, int line)
{
  // The list is rebuilt only when a mark was really removed; the selection then moves to the first
  // row.
  if (table_.clear(path, line))
    refill(table_.marks().isEmpty() ? -1 : 0);
}

int BookmarksWindow::defaultFill() { return defaultBookmarkFill(); }

void BookmarksWindow::dropBookmark(int k, const QString &path, int line, int column, const QString &lineText)
{
  // The number moves: its old line loses its mark.
  const int old = table_.findNumber(-k);
  if (old >= 0) {
    // Copied because the entry is removed before its path and line are used.
    const EditorBookmarkTable::Mark m = table_.marks().at(old);
    table_.removeAt(old);
    // When the number is dropped on its own line again, no removal is announced, since the same
    // line gets its mark back just below.
    if (m.line != line || !(Path(m.path) == Path(path)))
      emit bookmarkRemoved(m.path, m.line);
  }
  addBookmark(path, line, column, -k, 0, lineText);
}

// An unused number does nothing. Number 3 is looked up as -3.
void BookmarksWindow::goToBookmark(int k)
{
  const int i = table_.findNumber(-k);
  if (i >= 0)
    goToRow(i, QString());
}

// All jumps end here: selects the row, builds a Bookmark from its mark and asks for the place to
// be shown. A row that does not exist, such as -1, is ignored, so callers can pass on a failed
// search.
void BookmarksWindow::goToRow(int row, const QString &text)
{
  QTreeWidgetItem *item = list_->topLevelItem(row);
  if (!item)
    return;
  list_->setCurrentItem(item);
  list_->scrollToItem(item);
  const EditorBookmarkTable::Mark &m = table_.marks().at(row);
  // A mark without text gets its path as title, so the bookmark is never nameless.
  Bookmark b(m.path, m.line + 1, m.column + 1, m.extra.isEmpty() ? QStringLiteral("At '%1'").arg(m.path) : m.extra);
  b.setColour(m.fill);
  const QDateTime now = QDateTime::currentDateTime();
  b.setCreated(now);
  b.setLastVisited(now);
  b.setLastClosed(now);
  // The message goes out before the jump. The reference m is not used from here on, so a handler
  // may change the table.
  if (!text.isEmpty())
    emit message(text);
  emit locateBookmark(b);
}

void BookmarksWindow::goToBookmark() { goToRow(currentIndex(), QString()); }

// Paths are compared as Path objects, not as strings. Searches the table, so it is right even
// while the list still awaits its refill().
int BookmarksWindow::rowOf(const QString &path, int line) const
{
  const QList<EditorBookmarkTable::Mark> &marks = table_.marks();
  for (int i = 0; i < marks.size(); ++i)
    if (marks[i].line == line && Path(marks[i].path) == Path(path))
      return i;
  return -1;
}

void BookmarksWindow::nextBookmarkInDocument(const QString &path, int line)
{
  QString text;
  // The table answers with a line, not a row, so rowOf() has to translate it. The text is the
  // message for the user: the reason when nothing was found, otherwise passed along with the jump.
  const int to = table_.nextInDocument(path, line, &text);
  if (to < 0)
    emit message(text);
  else
    goToRow(rowOf(path, to), text);
}

void BookmarksWindow::prevBookmarkInDocument(const QString &path, int line)
{
  QString text;
  // Works as in nextBookmarkInDocument(), in the other direction.
  const int to = table_.previousInDocument(path, line, &text);
  if (to < 0)
    emit message(text);
  else
    goToRow(rowOf(path, to), text);
}

void BookmarksWindow::firstBookmarkInDocument(const QString &path)
{
  // First and last are meant in the order marksOf() returns.
  const QList<EditorBookmarkTable::Mark> list = table_.marksOf(path);
  if (list.isEmpty())
    emit message(QStringLiteral("No bookmarks in document"));
  else
    goToRow(rowOf(path, list.first().line), QString());
}

void BookmarksWindow::lastBookmarkInDocument(const QString &path)
{
  const QList<EditorBookmarkTable::Mark> list = table_.marksOf(path);
  if (list.isEmpty())
    emit message(QStringLiteral("No bookmarks in document"));
  else
    goToRow(rowOf(path, list.last().line), QString());
}

// Works from a copied list of the document's marks, since the table shrinks during the loop.
void BookmarksWindow::clearAllBookmarksInDocument(const QString &path)
{
  const QList<EditorBookmarkTable::Mark> list = table_.marksOf(path);
  if (list.isEmpty()) {
    emit message(QStringLiteral("No bookmarks in document"));
    return;
  }
  // Each editor line loses its mark with its row.
  for (const EditorBookmarkTable::Mark &m : list) {
    // The row is looked up anew each time because removals shift the later ones: with marks in
    // rows 1 and 3, removing row 1 moves the other to row 2.
    const int row = rowOf(m.path, m.line);
    if (row < 0)
      continue;
    table_.removeAt(row);
    emit bookmarkRemoved(m.path, m.line);
  }
  refill(table_.marks().isEmpty() ? -1 : 0);
}

// Steps through the list across all documents. With three rows, row 2 wraps to row 0 with a
// message; without a current row it starts at row 0 with none.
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
  // Row 0 and no current row (-1) both lead to the last row with the wrap message.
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
  // Copied, since the signal at the end needs path and line after the mark has left the table.
  const EditorBookmarkTable::Mark m = table_.marks().at(at);
  table_.removeAt(at);
  refill(table_.marks().isEmpty() ? -1 : 0);
  emit bookmarkRemoved(m.path, m.line);
}

// Lets the table shift its marks after an edit, then keeps the same row number selected. If row 4
// was current and three marks remain, row 2 is selected; an empty table gives -1.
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
  // Changes the fill of the current mark in the table; refill() then shows it and keeps the row
  // selected.
  table_.setFill(at, fillForPaletteName(paletteName));
  refill(at);
}
