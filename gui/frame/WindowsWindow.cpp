/*
 * Lists the open editors in a dock window, by file type or alphabetically, and offers a modal
 * popup that switches between them from the keyboard. Both read the editors through one shared set
 * of callbacks, the EditorSource, and hand save, close and focus requests back to it, so it has to
 * be set before either can show anything. In the dock window, tool strip actions write the
 * grouping setting, and the setting's change notice, not the action, rebuilds the list through
 * refresh. The popup builds its buttons once on construction, and its exec runs a nested event
 * loop that ends when the popup is hidden.
 */
#include "WindowsWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileTypes.h"
#include "MessageBoxTitleLabel.h"
#include "TextHelpers.h"
#include "TolmAction.h"
#include "TolmLinearGradient.h"
#include "TolmListView.h"
#include "WidgetStrip.h"

#include <QActionGroup>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {
EditorSource &source()
{
  // One instance serves the dock window and the popup alike. Its callbacks may be empty, so
  // callers test each one before calling it.
  static EditorSource s;
  return s;
}

EnvironmentPropertyValue *option(const char *key)
{
  // Null when there is no settings object; callers test the result and fall back to a default.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QList<EditorEntry> editors() { return source().editors ? source().editors() : QList<EditorEntry>(); }

QString extensionOf(const QString &fileName)
{
  // Expects a bare file name, as a dot in a directory name would count too. "a.tar.gz" gives "gz";
  // "Makefile" and "name." both give an empty string.
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

EnvironmentPropertyValue *tipsOption() { return option("Environment/Windows/Show Filename Tooltips"); }

// The listed name: the file name, or the caption of a document that has
// no file yet.
QString listedName(const EditorEntry &e)
{
  // With neither a path nor a window the result is an empty name.
  if (e.path.isEmpty() && e.window)
    return e.window->windowTitle();
  return QFileInfo(e.path).fileName();
}
} // namespace

// The editor pointer is the item's identity: itemOf finds the item by it, and refresh removes the
// item once the pointer is no longer among the open editors.
WindowListViewItem::WindowListViewItem(QTreeWidget *list, QWidget *editor) : TolmListViewItem(list), editor_(editor) {}

WindowListViewItem::WindowListViewItem(QTreeWidgetItem *folder, QWidget *editor)
  : TolmListViewItem(folder), editor_(editor)
{
}

// Called by refresh for new and existing items alike, so each value shown has to be set again
// here, including the " *" of a modified document, which goes away once it is saved.
void WindowListViewItem::update(const EditorEntry &e, bool showSizes, int sizeUnit, const QIcon &defaultIcon)
{
  // Kept even while the sizes are hidden: the path feeds the tool tip, and compare works on the
  // raw numbers.
  path_ = e.path;
  lines_ = e.lines;
  size_ = e.size;
  const QIcon icon = e.window && !e.window->windowIcon().isNull() ? e.window->windowIcon() : defaultIcon;
  setPixmap(NameColumn, icon.pixmap(16, 16));
  setText(NameColumn, listedName(e) + (e.modified ? QStringLiteral(" *") : QString()));
  // Without sizes the list has only the name column, so there is nothing more to fill.
  if (!showSizes)
    return;
  // A negative line count means unknown and shows as blank. The trailing space keeps the
  // right-aligned number off the column's edge.
  setText(LinesColumn, e.lines < 0 ? QString() : formatThousands(unsigned(e.lines)) + QLatin1Char(' '));
  // Past 32 bits the kilo units are counted here, rounded up as the
  // formatter does, with its unit ("1 kB" less its "1").
  QString size;
  // The formatter takes an unsigned number, so 4294967295 bytes is the largest size it can be
  // given. A negative size fails both tests and leaves the column blank.
  if (e.size >= 0 && e.size <= qint64(0xffffffffu)) {
    size = formatKiloSize(unsigned(e.size), sizeUnit, QStringLiteral("B"), true) + QLatin1Char(' ');
  } else if (e.size >= 0) {
    // For 5000000000 bytes, unit 0 gives (5000000000 + 999) / 1000 = 5000000, and any other unit
    // gives (5000000000 + 1023) / 1024 = 4882813.
    const qint64 unit = sizeUnit == 0 ? 1000 : 1024;
    const QString unitText = formatKiloSize(1, sizeUnit, QStringLiteral("B"), true).mid(1);
    size = formatThousands(unsigned((e.size + unit - 1) / unit)) + unitText + QLatin1Char(' ');
  }
  setText(SizeColumn, size);
  setTextAlignment(LinesColumn, Qt::AlignRight | Qt::AlignVCenter);
  setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
}

// Lines and sizes are compared as numbers because their text is formatted: as text, "1,200" would
// sort before "90". Unknown values are negative and so come before zero in ascending order. The
// name column, and any item that is not an editor's, such as a folder, goes to the base class.
int WindowListViewItem::compare(const QTreeWidgetItem *other, int column) const
{
  const auto *o = dynamic_cast<const WindowListViewItem *>(other);
  if (o && column == LinesColumn)
    return lines_ < o->lines_ ? -1 : lines_ > o->lines_ ? 1 : 0;
  if (o && column == SizeColumn)
    return size_ < o->size_ ? -1 : size_ > o->size_ ? 1 : 0;
  return TolmListViewItem::compare(other, column);
}

// Filters the viewport and not the list, since the viewport of a scroll area is what receives the
// tool tip events. Being a child of the list, it is deleted with it.
WindowListToolTip::WindowListToolTip(TolmListView *list) : QObject(list), list_(list), viewport_(list->viewport())
{
  viewport_->installEventFilter(this);
}

// The position is in viewport coordinates. The result is empty when the option is off, when no
// editor's item is there (a folder or blank space) or when the document has no path; eventFilter
// takes an empty tip as the sign to hide.
QString WindowListToolTip::tipAt(const QPoint &pos, QRect *itemRect) const
{
  EnvironmentPropertyValue *tips = tipsOption();
  if (!tips || !tips->toBool())
    return QString();
  auto *item = dynamic_cast<WindowListViewItem *>(list_->itemAt(pos));
  if (!item)
    return QString();
  if (itemRect)
    *itemRect = list_->visualItemRect(item);
  return item->path();
}

bool WindowListToolTip::eventFilter(QObject *watched, QEvent *event)
{
  // The type first: the viewport sends events while the list is destroyed.
  if (event->type() != QEvent::ToolTip || watched != viewport_)
    return QObject::eventFilter(watched, event);
  auto *help = static_cast<QHelpEvent *>(event);
  QRect rect;
  // The item's rectangle goes to showText so that the tip disappears once the mouse leaves that
  // item.
  const QString tip = tipAt(help->pos(), &rect);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, list_->viewport(), rect);
  // The event is consumed even when there is no tip, so the viewport does not handle it a second
  // time.
  return true;
}

WindowButton::WindowButton(const EditorEntry &editor, QWidget *window, QWidget *parent, const QString &name)
  : QToolButton(parent), window_(window)
{
  setObjectName(name);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setIcon(window && !window->windowIcon().isNull() ? window->windowIcon() : style()->standardIcon(QStyle::SP_FileIcon));
  setText(window ? window->windowTitle() : QFileInfo(editor.path).fileName());
  setToolTip(editor.path);
}

// Replaces the callbacks for the dock window and the popup together. A list already on display
// keeps its rows until its next refresh.
void WindowsWindow::setEditorSource(const EditorSource &s) { source() = s; }

const EditorSource &WindowsWindow::editorSource() { return source(); }

WindowsWindow::WindowsWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Windows"), QStringLiteral("WindowsWindow"), parent,
                   QStringLiteral("$ide_windows_window"))
{
  windowList_ = new TolmListView(widget());
  windowList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  windowList_->setHeaderLabels({QStringLiteral("Name")});
  windowList_->setEmptyText(QStringLiteral("No open editors"));
  windowList_->setSorting(WindowListViewItem::NameColumn);
  toolTip_ = new WindowListToolTip(windowList_);
  auto make = [this](const char *name, const char *text, const char *menuText, const char *tip, bool toggle,
                     QStyle::StandardPixmap icon) {
    auto *action = new TolmAction(this, QString::fromLatin1(name), toggle);
    action->setText(QString::fromLatin1(text));
    action->setMenuText(QString::fromLatin1(menuText));
    action->setStatusTip(QString::fromLatin1(tip));
    action->setIcon(style()->standardIcon(icon));
    return action;
  };
  activate_ = make("WindowsActivateSelected", "Activate Selected", "&Activate Selected", "Activates the selected window",
                   false, QStyle::SP_DialogOkButton);
  save_ = make("WindowsSaveSelected", "Save Selected", "&Save Selected", "Saves the selected windows", false,
               QStyle::SP_DialogSaveButton);
  close_ = make("WindowsCloseSelected", "Close Selected", "&Close Selected", "Closes the selected windows", false,
                QStyle::SP_DialogCloseButton);
  groupByTypeAction_ = make("WindowGroupByType", "Group By Type", "Group By &Type",
                            "Groups the windows by the type of file they are editing", true, QStyle::SP_DirIcon);
  alphabetical_ = make("WindowListAlphabetically", "View Alphabetically", "Sort &Alphabetically",
                       "Displays the windows alphabetically", true, QStyle::SP_FileDialogListView);
  sortGroup_ = new QActionGroup(this);
  sortGroup_->setExclusive(true);
  sortGroup_->addAction(groupByTypeAction_);
  sortGroup_->addAction(alphabetical_);
  // The actions go into the strip before the next loop, which can only restyle buttons that
  // already exist.
  for (TolmAction *action : {activate_, save_, close_, groupByTypeAction_, alphabetical_})
    action->addTo(toolStrip());
  // The strip shows the five icons, their names in the tool tips: with the
  // names beside them the buttons need more room than the dock site gives
  // the window, and the last ones went out of sight.
  for (QToolButton *button : toolStrip()->findChildren<QToolButton *>())
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(close_, &TolmAction::activated, this, &WindowsWindow::closeSelected);
  connect(save_, &TolmAction::activated, this, &WindowsWindow::saveSelected);
  connect(activate_, &TolmAction::activated, this, &WindowsWindow::activate);
  connect(alphabetical_, &QAction::toggled, this, &WindowsWindow::sortAlphabetically);
  connect(groupByTypeAction_, &QAction::toggled, this, &WindowsWindow::groupByType);
  connect(windowList_, &QTreeWidget::itemDoubleClicked, this, &WindowsWindow::activate);
  connect(windowList_, &QTreeWidget::itemActivated, this, &WindowsWindow::activate);
  connect(windowList_, &QTreeWidget::itemSelectionChanged, this, &WindowsWindow::selectionChanged);
  // The callback captures this, so the destructor has to take it back with the number kept here.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  setFocusProxy(windowList_);
  toolStrip()->setFocusProxy(windowList_);
  mainLayout()->addWidget(windowList_, 100);
  selectionChanged();
  // The two setting handlers double as the initial set-up, so the list and the actions must exist
  // by now. The grouping call clears the list and fills it again with the right nesting.
  settingChanged(QStringLiteral("Environment/Windows/Show Sizes"));
  settingChanged(QStringLiteral("Environment/Windows/Grouping"));
}

WindowsWindow::~WindowsWindow()
{
  // The list and the actions outlive this part of the window: no more
  // signals from them.
  windowList_->disconnect(this);
  for (QAction *action : {static_cast<QAction *>(activate_), static_cast<QAction *>(save_), static_cast<QAction *>(close_),
                          static_cast<QAction *>(groupByTypeAction_), static_cast<QAction *>(alphabetical_)})
    action->disconnect(this);
  // The settings object may already be gone at shutdown, in which case there is nothing to
  // disconnect from.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && settingConnection_ >= 0)
    settings->disconnectSettingChanged(settingConnection_);
}

QString WindowsWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

// Only writes the setting; settingChanged does the regrouping. The actions are exclusive, so
// switching one on switches the other off, and that second signal (on is false) must not write
// anything.
void WindowsWindow::groupByType(bool on)
{
  if (on)
    if (EnvironmentPropertyValue *grouping = option("Environment/Windows/Grouping"))
      grouping->setValue(0);
}

void WindowsWindow::sortAlphabetically(bool on)
{
  if (on)
    if (EnvironmentPropertyValue *grouping = option("Environment/Windows/Grouping"))
      grouping->setValue(1);
}

void WindowsWindow::settingChanged(const QString &key)
{
  if (key == QLatin1String("Environment/Windows/Show Sizes")) {
    EnvironmentPropertyValue *sizes = option("Environment/Windows/Show Sizes");
    // A missing option counts as off.
    showSizes_ = sizes && sizes->toBool();
    if (showSizes_) {
      windowList_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Lines"), QStringLiteral("Size")});
      windowList_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      windowList_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
      windowList_->header()->show();
      // With the last section stretching, the size column would take the spare width; it should go
      // to the name column, with the numbers only as wide as their contents.
      windowList_->header()->setStretchLastSection(false);
      windowList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
      windowList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
      windowList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
      windowList_->setDisplayFlags(windowList_->displayFlags() | TolmListView::ColumnLines);
    } else {
      windowList_->setHeaderLabels({QStringLiteral("Name")});
      // Setting fewer header labels does not reduce the number of columns, so the other two are
      // removed explicitly.
      windowList_->setColumnCount(1);
      windowList_->header()->setStretchLastSection(true);
      windowList_->header()->hide();
      windowList_->setDisplayFlags(windowList_->displayFlags() & ~TolmListView::ColumnLines);
    }
    refresh();
  } else if (key == QLatin1String("Environment/Windows/Grouping")) {
    EnvironmentPropertyValue *grouping = option("Environment/Windows/Grouping");
    // Only the value 1 means alphabetical; any other value, or a missing option, groups by type.
    const bool alphabetical = grouping && grouping->intValue() == 1;
    {
      // With signals on, setChecked would call groupByType or sortAlphabetically and write the
      // setting again from within its own change notice. Blocking them also silences the action
      // group, so both actions are set explicitly.
      const QSignalBlocker a(alphabetical_), g(groupByTypeAction_);
      alphabetical_->setChecked(alphabetical);
      groupByTypeAction_->setChecked(!alphabetical);
    }
    groupByType_ = !alphabetical;
    // refresh places only editors that have no item yet and never moves an existing one, so a
    // change of grouping has to start from an empty list.
    windowList_->clear();
    windowList_->setRootIsDecorated(groupByType_);
    refresh();
  }
}

WindowListViewItem *WindowsWindow::itemOf(QWidget *window) const
{
  for (QTreeWidgetItemIterator it(windowList_); *it; ++it)
    if (auto *item = dynamic_cast<WindowListViewItem *>(*it); item && item->editor() == window)
      return item;
  return nullptr;
}

namespace {
// A null result is how the rest of the code recognises a folder: an item that carries no editor.
QWidget *editorOfItem(const QTreeWidgetItem *item)
{
  const auto *w = dynamic_cast<const WindowListViewItem *>(item);
  return w ? w->editor() : nullptr;
}
} // namespace

// Brings the list in line with the open editors without rebuilding it: stale items go, missing
// ones are made, and every editor's item is updated. Folders that stay keep their expanded state.
// The selection is reset to the current editor, so a multiple selection does not survive a call.
void WindowsWindow::refresh()
{
  if (QCoreApplication::closingDown())
    return;
  const QList<EditorEntry> list = editors();
  QList<QWidget *> open;
  for (const EditorEntry &e : list)
    open.append(e.window);
  // Items of editors that closed go, and folders they leave empty.
  QList<QTreeWidgetItem *> gone;
  // Items are gathered first and deleted after the walk, so the iterator never stands on a deleted
  // item. Folders have no editor and never get into the list, so deleting an emptied folder below
  // cannot delete anything twice.
  for (QTreeWidgetItemIterator it(windowList_); *it; ++it)
    if (QWidget *w = editorOfItem(*it); w && !open.contains(w))
      gone.append(*it);
  for (QTreeWidgetItem *item : gone) {
    QTreeWidgetItem *folder = item->parent();
    delete item;
    if (folder && folder->childCount() == 0)
      delete folder;
  }
  QWidget *current = source().current ? source().current() : nullptr;
  EnvironmentPropertyValue *unit = option("Environment/Size Display Unit");
  const QIcon documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
  WindowListViewItem *currentItem = nullptr;
  for (const EditorEntry &e : list) {
    WindowListViewItem *item = itemOf(e.window);
    if (!item) {
      if (groupByType_) {
        // The folder is named after the file type, so an untitled document is sorted by whatever
        // follows the last dot in its caption.
        const QString folderName = FileFilters::instance().nameForExtension(extensionOf(listedName(e)));
        QTreeWidgetItem *folder = nullptr;
        // Only items without an editor are candidates, so an editor whose name equals the folder's
        // is not mistaken for it.
        for (int i = 0; i < windowList_->topLevelItemCount() && !folder; ++i)
          if (!editorOfItem(windowList_->topLevelItem(i)) && windowList_->topLevelItem(i)->text(0) == folderName)
            folder = windowList_->topLevelItem(i);
        if (!folder) {
          auto *made = new TolmListViewItem(windowList_, QStringList{folderName});
          made->setPixmap(0, style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
          made->setExpanded(true);
          folder = made;
        }
        item = new WindowListViewItem(folder, e.window);
      } else {
        item = new WindowListViewItem(windowList_, e.window);
      }
    }
    item->update(e, showSizes_, unit ? unit->intValue() : 0, documentIcon);
    item->setSelected(e.window == current);
    if (e.window == current)
      currentItem = item;
  }
  // Folders are never selected: the selection is the editors'.
  for (int i = 0; i < windowList_->topLevelItemCount(); ++i)
    if (!editorOfItem(windowList_->topLevelItem(i)))
      windowList_->topLevelItem(i)->setSelected(false);
  // New and renamed items are not yet in their place. The user's column and direction are kept,
  // and a negative column, meaning none chosen, falls back to the name.
  const int column = windowList_->currentSortColumn();
  windowList_->sortItems(column < 0 ? 0 : column, windowList_->header()->sortIndicatorOrder());
  if (currentItem)
    windowList_->scrollToItem(currentItem);
  // Called directly as well, since no selection signal comes when nothing changed, for instance
  // with an empty list.
  selectionChanged();
}

// Looks at two levels, which is as deep as the list goes: editors at the top when sorted
// alphabetically, editors inside folders when grouped. Selected folders contribute nothing, not
// even their children.
QList<QWidget *> WindowsWindow::selectedEditors() const
{
  QList<QWidget *> list;
  for (int i = 0; i < windowList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *top = windowList_->topLevelItem(i);
    for (int j = 0; j < top->childCount(); ++j)
      if (top->child(j)->isSelected() && editorOfItem(top->child(j)))
        list.append(editorOfItem(top->child(j)));
    if (top->isSelected() && editorOfItem(top))
      list.append(editorOfItem(top));
  }
  return list;
}

// Activating needs exactly one editor, as only one can take the focus; saving and closing work on
// any number from one up.
void WindowsWindow::selectionChanged()
{
  const int n = int(selectedEditors().size());
  activate_->setEnabled(n == 1);
  close_->setEnabled(n >= 1);
  save_->setEnabled(n >= 1);
}

void WindowsWindow::saveSelected()
{
  // Works on a copy of the selection and stops at the first editor that fails. With A, B and C
  // selected and B failing, A is saved and C is not tried.
  for (QWidget *w : selectedEditors())
    if (!source().save || !source().save(w))
      break;
  refresh();
}

void WindowsWindow::closeSelected()
{
  // Stops at the first editor that does not close, so the ones after it stay open.
  for (QWidget *w : selectedEditors())
    if (!source().close || !source().close(w))
      break;
  refresh();
}

void WindowsWindow::print()
{
  // The list is brought up to date; there is nothing to print from it.
  if (windowList_->currentItem())
    refresh();
}

void WindowsWindow::activate()
{
  // A double click on a folder also ends up here and does nothing, as a folder is not among the
  // selected editors.
  const QList<QWidget *> list = selectedEditors();
  if (list.size() == 1 && source().focus)
    source().focus(list.first());
}

WindowSelector::WindowSelector(QWidget *parent, const QString &name, int step) : TolmFrame(parent, name)
{
  setWindowFlags(Qt::Popup | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
  setMinimumSize(400, 200);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  heading_ = new MessageBoxTitleLabel(QString(), this);
  heading_->setFixedHeight(50);
  heading_->setText(QStringLiteral("No documents"));
  heading_->setGradient(TolmLinearGradient(44));
  // Falls back to the plain editor order when the source does not offer an order of activation.
  QList<EditorEntry> list = source().byActivation ? source().byActivation() : editors();
  auto *grid = new QGridLayout;
  grid->setSpacing(2);
  const int count = int(list.size());
  // The grid fills column by column. Six editors get 3 rows, so index 4 is at row 1, column 1;
  // five get 4 rows, so index 4 starts the second column. From twelve on a column holds 15.
  const int rows = count > 11 ? 15 : (count % 3 == 0 ? 3 : 4);
  for (int i = 0; i < count; ++i) {
    const EditorEntry &e = list[i];
    auto *button = new QToolButton(this);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(e.window ? e.window->windowTitle() : QFileInfo(e.path).fileName());
    if (button->text().isEmpty())
      button->setText(QFileInfo(e.path).fileName());
    button->setIcon(e.window && !e.window->windowIcon().isNull() ? e.window->windowIcon()
                                                                  : style()->standardIcon(QStyle::SP_FileIcon));
    button->setToolTip(e.path);
    connect(button, &QToolButton::clicked, this, &WindowSelector::switchFocus);
    grid->addWidget(button, i % rows, i / rows);
    buttons_.append(button);
    buttonWindows_.insert(button, e.window);
    buttonPaths_.insert(button, e.path);
  }
  layout->addWidget(heading_);
  layout->addSpacing(3);
  auto *gridRow = new QHBoxLayout;
  gridRow->setContentsMargins(10, 10, 10, 10);
  auto *gridColumn = new QVBoxLayout;
  gridColumn->addLayout(grid);
  gridColumn->addStretch(1);
  gridRow->addLayout(gridColumn);
  gridRow->addStretch(1);
  layout->addLayout(gridRow);
  layout->addSpacing(10);
  layout->addStretch(1);
  auto *line = new QFrame(this);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  line->setBackgroundRole(QPalette::Mid);
  layout->addWidget(line);
  auto *info = new QFrame(this);
  info->setObjectName(QStringLiteral("window-selector-info-frame"));
  info->setFrameStyle(QFrame::NoFrame);
  info->setAutoFillBackground(true);
  info->setBackgroundRole(QPalette::Base);
  auto *infoLayout = new QVBoxLayout(info);
  infoLayout->setContentsMargins(6, 6, 6, 6);
  infoLayout->setSpacing(4);
  detailsName_ = new QLabel(info);
  detailsPath_ = new QLabel(info);
  QFont bold = detailsName_->font();
  bold.setBold(true);
  detailsName_->setFont(bold);
  infoLayout->addWidget(detailsName_);
  infoLayout->addWidget(detailsPath_);
  layout->addWidget(info);
  layout->addStretch(100);
  // Starts step places from the first button and wraps both ways; the second remainder is needed
  // because C++ keeps the sign. With five editors, step 1 gives 1, step -1 gives 4 and step -7
  // gives -2 + 5 = 3. It comes this late because select fills the labels made above.
  if (count > 0)
    select(((count + step) % count + count) % count);
  updateInfoFrame();
}

QString WindowSelector::headingText() const { return heading_->text(); }

// The index must lie between 0 and the number of buttons less one. The buttons are in no button
// group, so the loop is what keeps exactly one of them checked.
void WindowSelector::select(int index)
{
  if (buttons_.isEmpty())
    return;
  current_ = index;
  for (int i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setChecked(i == current_);
  updateInfoFrame();
}

// Picks the most specific filter that lists the extension, the one with the fewest extensions; on
// a tie the earlier one stays. If "C++ Files" lists two and "Source Files" lists five, a match in
// both gives "C++ File". An extension no filter lists, such as xyz, gives ".xyz File".
QString WindowSelector::fileKind(const QString &fileName)
{
  const QString extension = extensionOf(fileName);
  QString best;
  int fewest = -1;
  for (const QString &entry : FileFilters::instance().filterList()) {
    const QStringList extensions = FileFilters::extensionList(entry);
    bool listed = false;
    for (const QString &e : extensions)
      listed = listed || e == extension || e == QStringLiteral("*.") + extension || e == QLatin1Char('.') + extension;
    if (listed && (fewest < 0 || extensions.size() < fewest)) {
      fewest = int(extensions.size());
      best = FileFilters::filterName(entry);
    }
  }
  if (fewest < 0)
    return QStringLiteral(".%1 File").arg(extension);
  return best.replace(QStringLiteral(" Files"), QStringLiteral(" File"));
}

void WindowSelector::updateInfoFrame()
{
  // Without buttons the heading keeps the "No documents" set by the constructor.
  if (buttons_.isEmpty())
    return;
  QToolButton *button = buttons_.value(current_);
  heading_->setText(button->text());
  const QString path = buttonPaths_.value(button);
  if (path.isEmpty()) {
    detailsName_->clear();
    detailsPath_->clear();
    return;
  }
  detailsPath_->setText(abbreviatePath(QFileInfo(path).absolutePath(), 0, 40));
  detailsName_->setText(fileKind(QFileInfo(path).fileName()));
}

void WindowSelector::choose(QToolButton *button)
{
  // Hiding comes first, so the popup has let go of the keyboard when the editor is asked to take
  // the focus. The hide only tells the nested loop to quit; the focus call still runs before exec
  // goes on.
  QWidget *window = buttonWindows_.value(button);
  hide();
  if (window && source().focus)
    source().focus(window);
}

void WindowSelector::switchFocus()
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (!button || !buttons_.contains(button))
    return;
  current_ = int(buttons_.indexOf(button));
  choose(button);
}

void WindowSelector::showEvent(QShowEvent *event)
{
  TolmFrame::showEvent(event);
  // Centres the popup on its parent. A parent at (100, 100) of 1000 by 800 has its centre at (599,
  // 499); a popup of 400 by 200 has its own at (199, 99), so it moves to (400, 400).
  if (QWidget *p = parentWidget()) {
    const QRect area(p->mapToGlobal(QPoint(0, 0)), p->size());
    move(area.center() - rect().center());
  }
}

void WindowSelector::keyPressEvent(QKeyEvent *event)
{
  const int n = int(buttons_.size());
  // Escape leaves without switching, so the popup can never hold the
  // keyboard.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    hide();
    return;
  }
  if (n == 0) {
    TolmFrame::keyPressEvent(event);
    return;
  }
  event->accept();
  // Both directions wrap: with four buttons Tab goes from 3 to 0, and Backtab from 0 to (0 + 4 -
  // 1) % 4 = 3. Adding n keeps the result from going negative.
  if (event->key() == Qt::Key_Tab)
    select((current_ + 1) % n);
  else if (event->key() == Qt::Key_Backtab)
    select((current_ + n - 1) % n);
  else
    updateInfoFrame();
}

// Letting go of the last modifier makes the choice. With Ctrl+Tab, the release of Tab still finds
// Ctrl held and leaves the popup open; the release of Ctrl then switches. Shift is not counted, so
// it can be released between steps, or still be held when Ctrl comes up.
void WindowSelector::keyReleaseEvent(QKeyEvent *event)
{
  // The modifiers still held once this key is up: a release event may
  // carry its own key among them.
  Qt::KeyboardModifiers held = event->modifiers();
  switch (event->key()) {
  case Qt::Key_Control: held &= ~Qt::ControlModifier; break;
  case Qt::Key_Alt: held &= ~Qt::AltModifier; break;
  case Qt::Key_Meta: held &= ~Qt::MetaModifier; break;
  default: break;
  }
  if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return;
  // Nothing once the popup has gone (the key that closed it comes up).
  if (event->isAutoRepeat() || !isVisible())
    return;
  if (buttons_.isEmpty()) {
    hide();
    return;
  }
  choose(buttons_.value(current_));
}

// Every way out, whether Escape, a choice or a click outside the popup, hides it, so this is the
// one place that ends the loop of exec.
void WindowSelector::hideEvent(QHideEvent *event)
{
  TolmFrame::hideEvent(event);
  if (loop_)
    loop_->quit();
}

// Blocks until the popup is hidden. The caller may still use the pointer right after the return,
// because a popup marked to delete itself is only scheduled for deletion.
void WindowSelector::exec()
{
  const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
  // Closing must not delete the popup while this function still runs on it, so the attribute is
  // taken off and made good by deleteLater at the end.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();
  setFocus();
  QEventLoop loop;
  loop_ = &loop;
  inLoop_ = true;
  // If the popup was hidden again before loop_ was set, hideEvent had no loop to quit, and
  // entering it now would wait for a hide that has already happened.
  if (isVisible())
    loop.exec();
  inLoop_ = false;
  // The loop lives on this function's stack, so the pointer is cleared before it goes out of
  // scope; a later hide then finds null.
  loop_ = nullptr;
  setWindowModality(Qt::NonModal);
  if (deleteOnClose)
    deleteLater();
}
