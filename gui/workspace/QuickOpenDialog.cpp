/*
 * Turns the entries of a VirtualStore into at most 20 filtered rows, and turns keys and clicks
 * into either a move of the store or a chosen file. Slots ask the store to move, and its
 * refreshVisuals signal leads back to the slot of the same name, which updates the buttons and
 * rebuilds the rows from the store's entries and the typed text. Where a move also drops the typed
 * text, the field is cleared with its signals blocked. Keys reach the field's event filter first;
 * those that the field leaves unhandled arrive in keyPressEvent().
 */
#include "QuickOpenDialog.h"

#include "PathDisplay.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QuickOpenDialog::QuickOpenDialog(const StoreLocation &initial, HistoryManager *files, HistoryManager *projects,
                                 const VirtualStoreSources &sources, QWidget *parent, const QString &name,
                                 Qt::WindowFlags flags)
  : TolmFrame(parent, name), store_(files, projects, sources)
{
  setWindowFlags(flags);
  // A popup deletes itself once closed, so nobody may keep a pointer to it past close(). Qt defers
  // that deletion to the event loop, which lets the slots below still emit after closing.
  setAttribute(Qt::WA_DeleteOnClose, bool(flags & Qt::Popup));
  setFrameStyle(QFrame::NoFrame);
  strip_ = new WidgetStrip(this, QStringLiteral("quick-open-strip"));
  struct Place
  {
    int type;
    QStyle::StandardPixmap icon;
  };
  const Place placeList[] = {{StoreLocation::SolutionFiles, QStyle::SP_FileDialogDetailedView},
                             {StoreLocation::Home, QStyle::SP_DirHomeIcon},
                             {StoreLocation::Computer, QStyle::SP_ComputerIcon},
                             {StoreLocation::Macros, QStyle::SP_DirLinkIcon}};
  // The type doubles as the index into places_, so each type listed here must stay below the
  // array's size of 18.
  for (const Place &p : placeList) {
    StoreLocation l;
    l.type = p.type;
    const QString text = locationName(l);
    auto *action = new QAction(style()->standardIcon(p.icon), text, this);
    action->setToolTip(text);
    places_[p.type] = action;
    auto *button = new QToolButton(strip_);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    strip_->addWidget(button);
  }
  // places_ is sparse: types without a button keep a null action and are skipped.
  for (QAction *a : places_)
    if (a)
      connect(a, &QAction::triggered, this, &QuickOpenDialog::actionSelected);
  strip_->addStretch(1);
  up_ = new QAction(style()->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("Up"), this);
  connect(up_, &QAction::triggered, this, &QuickOpenDialog::cdUp);
  auto *upButton = new QToolButton(strip_);
  upButton->setDefaultAction(up_);
  upButton->setAutoRaise(true);
  strip_->addWidget(upButton);
  strip_->addSeparator();
  back_ = new QToolButton(strip_);
  back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  back_->setToolTip(QStringLiteral("Back"));
  back_->setAutoRaise(true);
  connect(back_, &QToolButton::clicked, &store_, &VirtualStore::back);
  forward_ = new QToolButton(strip_);
  forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  forward_->setToolTip(QStringLiteral("Forward"));
  forward_->setAutoRaise(true);
  connect(forward_, &QToolButton::clicked, &store_, &VirtualStore::forward);
  strip_->addWidget(back_);
  strip_->addWidget(forward_);

  search_ = new SearchBox(this, QStringLiteral("quick-open-search"));
  field_ = search_->lineEdit();
  // The filter sees Tab before Qt uses it to move the focus, and Escape before the field does.
  field_->installEventFilter(this);
  list_ = new TolmListBox(this, QStringLiteral("quick-open-list"));
  // Without mouse tracking itemEntered would come only while a button is held, and the current row
  // would not follow the pointer.
  list_->setMouseTracking(true);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(4, 4, 4, 4);
  layout_->setSpacing(0);
  if (initial.type == StoreLocation::OpenFiles) {
    strip_->hide();
  } else {
    layout_->addWidget(strip_);
    layout_->addSpacing(2);
  }
  layout_->addWidget(search_);
  layout_->addWidget(list_, 1);

  connect(field_, &QLineEdit::textChanged, this, &QuickOpenDialog::textChanged);
  connect(search_, &SearchBox::closeClicked, this, &QuickOpenDialog::close);
  connect(list_, &QListWidget::itemEntered, this, &QuickOpenDialog::listBoxOnItem);
  connect(&store_, &VirtualStore::refreshVisuals, this, &QuickOpenDialog::refreshVisuals);
  connect(list_, &QListWidget::itemClicked, this, &QuickOpenDialog::itemClicked);
  setFocusProxy(field_);
  // Navigating comes last: refreshVisuals() uses the buttons, the search box and the list, and it
  // must already be connected to show the first place.
  store_.navigateTo(initial);
}

QStringList QuickOpenDialog::rowTexts() const
{
  QStringList texts;
  for (int i = 0; i < list_->count(); ++i)
    if (auto *m = dynamic_cast<MatchListBoxItem *>(list_->item(i)))
      texts << m->match().text;
  return texts;
}

int QuickOpenDialog::currentRow() const { return list_->currentRow(); }

// With its signals on, clear() would run textChanged() and rebuild the rows of the place that is
// about to be left. The blocker ends with the function, so later typing is noticed again.
void QuickOpenDialog::clearSilently()
{
  const QSignalBlocker block(field_);
  field_->clear();
}

// The shortcuts count only as the whole text: "$" alone moves to the macros, while "$a" is an
// ordinary filter.
void QuickOpenDialog::textChanged()
{
  const QString text = field_->text();
  if (text == QLatin1String("$")) {
    clearSilently();
    store_.navigateTo(locationForType(StoreLocation::Macros, store_.sources()));
    return;
  }
  if (text == QLatin1String("~")) {
    clearSilently();
    store_.navigateTo(locationForType(StoreLocation::Home, store_.sources()));
    return;
  }
  refreshMatches();
}

// Keeps the entries that contain the filter, ignoring case, in the store's order. With the filter
// "dialog", "OpenDialog.cpp" is marked from 4 for 6 characters and "Dialog.cpp" from 0; the second
// becomes the current row because it is the first to start with the filter. If none does, row 0 is
// current. An empty filter keeps the entries unmarked, up to the limit.
void QuickOpenDialog::refreshMatches()
{
  // simplified() trims the ends and joins runs of spaces, so "  Open  Dlg " searches for "open
  // dlg".
  filter_ = field_->text().toLower().simplified();
  QList<MatchEntry> shown;
  int current = -1;
  for (const MatchEntry &e : store_.entries()) {
    const QString lower = e.text.toLower();
    const int at = filter_.isEmpty() ? 0 : int(lower.indexOf(filter_));
    if (at < 0)
      continue;
    MatchEntry m = e;
    m.matchStart = filter_.isEmpty() ? -1 : at;
    m.matchLength = filter_.isEmpty() ? 0 : int(filter_.size());
    if (current < 0 && !filter_.isEmpty() && lower.startsWith(filter_))
      current = int(shown.size());
    shown << m;
    // The scan stops at the limit, so an entry that starts with the filter but comes after the
    // 20th match is neither shown nor made current.
    if (shown.size() >= MaximumRows)
      break;
  }
  // Neighbouring rows of one name tell their folders apart.
  for (int i = 1; i < shown.size(); ++i)
    if (shown[i].text == shown[i - 1].text) {
      // The badge is the name of the folder holding the file: "/src/gui/Main.cpp" gives "gui".
      // Only adjacent rows are compared, so equal names must follow each other in the store's
      // order to get one.
      shown[i - 1].badge = QFileInfo(QFileInfo(shown[i - 1].secondText).absolutePath()).fileName();
      shown[i].badge = QFileInfo(QFileInfo(shown[i].secondText).absolutePath()).fileName();
    }
  list_->clear();
  for (const MatchEntry &m : shown)
    list_->addItem(new MatchListBoxItem(m));
  search_->setBadge(shown.isEmpty() ? QStringLiteral("No match") : QString());
  if (!shown.isEmpty())
    setRow(current >= 0 ? current : 0);
}

// The field's text is applied again here, so a move that does not clear it, such as a place
// button, filters the new place by what was typed.
void QuickOpenDialog::refreshVisuals()
{
  back_->setEnabled(store_.canGoBack());
  forward_->setEnabled(store_.canGoForward());
  up_->setEnabled(!isVirtualLocation(store_.currentLocation()));
  refreshMatches();
  search_->setPlaceholderText(locationName(store_.currentLocation()));
}

// Rows out of range are clamped, so callers may pass currentRow() - 1 or + 1 unchecked: Up on the
// first row stays there.
void QuickOpenDialog::setRow(int row)
{
  if (list_->count() == 0)
    return;
  list_->setCurrentRow(qBound(0, row, list_->count() - 1));
  list_->scrollToItem(list_->currentItem());
}

// With no current row the index is -1, item() returns null and itemClicked() does nothing.
void QuickOpenDialog::matchActivated(int row) { itemClicked(list_->item(row)); }

void QuickOpenDialog::itemClicked(QListWidgetItem *item)
{
  auto *m = dynamic_cast<MatchListBoxItem *>(item);
  if (!m)
    return;
  // A copy is needed: navigating rebuilds the list, which deletes the clicked item while its entry
  // is still in use.
  const MatchEntry entry = m->match();
  if (entry.text.startsWith(QLatin1Char('$'))) {
    clearSilently();
    store_.navigateToDirectory(QDir(entry.secondText));
    return;
  }
  // An entry whose file has disappeared since it was listed is ignored and the popup stays open.
  const QFileInfo info(entry.secondText);
  if (!info.exists())
    return;
  if (info.isDir()) {
    clearSilently();
    store_.navigateToDirectory(QDir(info.absoluteFilePath()));
    return;
  }
  const QString path = info.absoluteFilePath();
  // The popup closes before the signal, so it is already gone from the screen when the receiver
  // opens the file.
  close();
  emit fileChosen(path);
}

// Hovering moves the current row, so Return acts on the row last pointed at or reached by key.
void QuickOpenDialog::listBoxOnItem(QListWidgetItem *item)
{
  if (dynamic_cast<MatchListBoxItem *>(item))
    list_->setCurrentItem(item);
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer would leave a
// surrounding menu open. The parent is read before closing.
bool QuickOpenDialog::close()
{
  QWidget *p = parentWidget();
  const bool closed = TolmFrame::close();
  if (auto *menu = qobject_cast<QMenu *>(p))
    menu->close();
  return closed;
}

// Finds the place by the action that sent the signal. Called directly there is no sender, no entry
// matches and nothing happens.
void QuickOpenDialog::actionSelected()
{
  for (int type = 0; type < 18; ++type)
    if (places_[type] && places_[type] == sender()) {
      store_.navigateTo(locationForType(type, store_.sources()));
      return;
    }
}

// From "/usr/lib" this goes to "/usr", and from a root to the computer place. Virtual places have
// no parent folder; the action is disabled there, and the test covers direct calls.
void QuickOpenDialog::cdUp()
{
  const StoreLocation here = store_.currentLocation();
  if (isVirtualLocation(here))
    return;
  clearSilently();
  if (here.directory.isRoot()) {
    store_.navigateTo(locationForType(StoreLocation::Computer, store_.sources()));
    return;
  }
  QDir parent = here.directory;
  parent.cdUp();
  store_.navigateToDirectory(parent);
}

bool QuickOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int n = list_->count();
    if (key->key() == Qt::Key_Escape) {
      close();
      // False lets the key go on to the field after closing.
      return false;
    }
    // Tab wraps round: with 3 rows, row 2 is followed by row 0. The key is consumed even when the
    // list is empty, so the focus never leaves the field by Tab.
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
      if (n)
        setRow(currentRow() + 1 >= n ? 0 : currentRow() + 1);
      return true;
    }
    // Shift+Tab may arrive as Backtab or as Tab with Shift held; both step back, from row 0 to the
    // last.
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
      if (n)
        setRow(currentRow() <= 0 ? n - 1 : currentRow() - 1);
      return true;
    }
    if (key->key() == Qt::Key_O && (key->modifiers() & Qt::ControlModifier)) {
      close();
      emit projectOpenRequested();
      return true;
    }
  }
  return TolmFrame::eventFilter(watched, event);
}

void QuickOpenDialog::keyPressEvent(QKeyEvent *event)
{
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool fieldFocused = field_->hasFocus();
  switch (event->key()) {
  case Qt::Key_Up:
    // Moving through the rows drops the "No match" notice.
    search_->setBadge(QString());
    setRow(currentRow() - 1);
    break;
  case Qt::Key_Down:
    search_->setBadge(QString());
    setRow(currentRow() + 1);
    break;
  case Qt::Key_Home:
    // In the focused field plain Home and End belong to the text cursor; with Ctrl, or with the
    // focus elsewhere, they move through the rows.
    if (ctrl || !fieldFocused)
      setRow(0);
    else
      event->ignore();
    break;
  case Qt::Key_End:
    if (ctrl || !fieldFocused)
      setRow(list_->count() - 1);
    else
      event->ignore();
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    matchActivated(currentRow());
    break;
  case Qt::Key_PageUp:
    search_->setBadge(QString());
    listBoxPageUp(list_);
    break;
  case Qt::Key_PageDown:
    search_->setBadge(QString());
    listBoxPageDown(list_);
    break;
  case Qt::Key_Alt:
    close();
    break;
  default:
    event->ignore();
    break;
  }
}

QuickOpenDialog::~QuickOpenDialog()
{
  // The list's rows go with the children: no slot of this half-destroyed
  // window may run for them.
  disconnect(list_, nullptr, this, nullptr);
  // store_ is a member and dies right after this body, before the child widgets do, so its signals
  // are cut here too.
  disconnect(&store_, nullptr, this, nullptr);
}
