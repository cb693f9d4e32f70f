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
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {
EditorSource &source()
{
  static EditorSource s;
  return s;
}

EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QList<EditorEntry> editors() { return source().editors ? source().editors() : QList<EditorEntry>(); }

QString extensionOf(const QString &fileName)
{
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// The items of editors hold their window; folders hold none.
constexpr int WindowRole = Qt::UserRole + 1;
QWidget *windowOfItem(const QTreeWidgetItem *item) { return item ? item->data(0, WindowRole).value<QWidget *>() : nullptr; }

// Sorted by the numbers of the Lines and Size columns, by text otherwise.
class WindowListViewItem : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  qint64 lines = -1, size = -1;
  bool operator<(const QTreeWidgetItem &other) const override
  {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto *o = dynamic_cast<const WindowListViewItem *>(&other);
    if (o && column == 1)
      return lines < o->lines;
    if (o && column == 2)
      return size < o->size;
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
  }
};
} // namespace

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
  for (TolmAction *action : {activate_, save_, close_, groupByTypeAction_, alphabetical_})
    action->addTo(toolStrip());
  connect(close_, &TolmAction::activated, this, &WindowsWindow::closeSelected);
  connect(save_, &TolmAction::activated, this, &WindowsWindow::saveSelected);
  connect(activate_, &TolmAction::activated, this, &WindowsWindow::activate);
  connect(alphabetical_, &QAction::toggled, this, &WindowsWindow::sortAlphabetically);
  connect(groupByTypeAction_, &QAction::toggled, this, &WindowsWindow::groupByType);
  connect(windowList_, &QTreeWidget::itemDoubleClicked, this, &WindowsWindow::activate);
  connect(windowList_, &QTreeWidget::itemActivated, this, &WindowsWindow::activate);
  connect(windowList_, &QTreeWidget::itemSelectionChanged, this, &WindowsWindow::selectionChanged);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  setFocusProxy(windowList_);
  toolStrip()->setFocusProxy(windowList_);
  mainLayout()->addWidget(windowList_, 100);
  selectionChanged();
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
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && settingConnection_ >= 0)
    settings->disconnectSettingChanged(settingConnection_);
}

QString WindowsWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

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
    showSizes_ = sizes && sizes->toBool();
    if (showSizes_) {
      windowList_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Lines"), QStringLiteral("Size")});
      windowList_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      windowList_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
      windowList_->header()->show();
      windowList_->header()->setStretchLastSection(false);
      windowList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
      windowList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
      windowList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
      windowList_->setDisplayFlags(windowList_->displayFlags() | TolmListView::ColumnLines);
    } else {
      windowList_->setHeaderLabels({QStringLiteral("Name")});
      windowList_->setColumnCount(1);
      windowList_->header()->setStretchLastSection(true);
      windowList_->header()->hide();
      windowList_->setDisplayFlags(windowList_->displayFlags() & ~TolmListView::ColumnLines);
    }
    refresh();
  } else if (key == QLatin1String("Environment/Windows/Grouping")) {
    EnvironmentPropertyValue *grouping = option("Environment/Windows/Grouping");
    const bool alphabetical = grouping && grouping->intValue() == 1;
    {
      const QSignalBlocker a(alphabetical_), g(groupByTypeAction_);
      alphabetical_->setChecked(alphabetical);
      groupByTypeAction_->setChecked(!alphabetical);
    }
    groupByType_ = !alphabetical;
    windowList_->clear();
    windowList_->setRootIsDecorated(groupByType_);
    refresh();
  }
}

QTreeWidgetItem *WindowsWindow::itemOf(QWidget *window) const
{
  for (QTreeWidgetItemIterator it(windowList_); *it; ++it)
    if (windowOfItem(*it) == window)
      return *it;
  return nullptr;
}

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
  for (QTreeWidgetItemIterator it(windowList_); *it; ++it)
    if (QWidget *w = windowOfItem(*it); w && !open.contains(w))
      gone.append(*it);
  for (QTreeWidgetItem *item : gone) {
    QTreeWidgetItem *folder = item->parent();
    delete item;
    if (folder && folder->childCount() == 0)
      delete folder;
  }
  QWidget *current = source().current ? source().current() : nullptr;
  EnvironmentPropertyValue *unit = option("Environment/Size Display Unit");
  QTreeWidgetItem *currentItem = nullptr;
  for (const EditorEntry &e : list) {
    auto *item = static_cast<WindowListViewItem *>(itemOf(e.window));
    const QString fileName = QFileInfo(e.path).fileName();
    if (!item) {
      if (groupByType_) {
        const QString kind = FileFilters::instance().nameForExtension(extensionOf(fileName));
        const QString folderName = kind.isEmpty() ? QStringLiteral("Other Files") : kind;
        QTreeWidgetItem *folder = nullptr;
        for (int i = 0; i < windowList_->topLevelItemCount(); ++i)
          if (!windowOfItem(windowList_->topLevelItem(i)) && windowList_->topLevelItem(i)->text(0) == folderName)
            folder = windowList_->topLevelItem(i);
        if (!folder) {
          folder = new WindowListViewItem(windowList_, QStringList{folderName});
          folder->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
          folder->setExpanded(true);
        }
        item = new WindowListViewItem(folder);
      } else {
        item = new WindowListViewItem(windowList_);
      }
      item->setData(0, WindowRole, QVariant::fromValue(e.window));
    }
    item->lines = e.lines;
    item->size = e.size;
    const QIcon icon = e.window && !e.window->windowIcon().isNull() ? e.window->windowIcon()
                                                                     : style()->standardIcon(QStyle::SP_FileIcon);
    item->setIcon(0, icon);
    item->setText(0, fileName + (e.modified ? QStringLiteral(" *") : QString()));
    item->setToolTip(0, e.path);
    if (showSizes_) {
      item->setText(1, e.lines < 0 ? QString() : formatThousands(unsigned(e.lines)) + QLatin1Char(' '));
      item->setText(2, e.size < 0 ? QString()
                                  : formatKiloSize(unsigned(e.size), unit ? unit->intValue() : 0, QStringLiteral("B"), true) +
                                      QLatin1Char(' '));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setSelected(e.window == current);
    if (e.window == current)
      currentItem = item;
  }
  windowList_->sortItems(0, Qt::AscendingOrder);
  if (currentItem)
    windowList_->scrollToItem(currentItem);
  selectionChanged();
}

QList<QWidget *> WindowsWindow::selectedEditors() const
{
  QList<QWidget *> list;
  for (int i = 0; i < windowList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *top = windowList_->topLevelItem(i);
    for (int j = 0; j < top->childCount(); ++j)
      if (top->child(j)->isSelected() && windowOfItem(top->child(j)))
        list.append(windowOfItem(top->child(j)));
    if (top->isSelected() && windowOfItem(top))
      list.append(windowOfItem(top));
  }
  return list;
}

void WindowsWindow::selectionChanged()
{
  const int n = int(selectedEditors().size());
  activate_->setEnabled(n == 1);
  close_->setEnabled(n >= 1);
  save_->setEnabled(n >= 1);
}

void WindowsWindow::saveSelected()
{
  for (QWidget *w : selectedEditors())
    if (!source().save || !source().save(w))
      break;
  refresh();
}

void WindowsWindow::closeSelected()
{
  for (QWidget *w : selectedEditors())
    if (!source().close || !source().close(w))
      break;
  refresh();
}

void WindowsWindow::activate()
{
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
  QList<EditorEntry> list = source().byActivation ? source().byActivation() : editors();
  auto *grid = new QGridLayout;
  grid->setSpacing(2);
  const int count = int(list.size());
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
  if (count > 0)
    select(((count + step) % count + count) % count);
  updateInfoFrame();
}

QString WindowSelector::headingText() const { return heading_->text(); }

void WindowSelector::select(int index)
{
  if (buttons_.isEmpty())
    return;
  current_ = index;
  for (int i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setChecked(i == current_);
  updateInfoFrame();
}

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

void WindowSelector::switchFocus()
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (button)
    current_ = int(buttons_.indexOf(button));
  QWidget *window = buttonWindows_.value(buttons_.value(current_));
  hide();
  if (window && source().focus)
    source().focus(window);
}

void WindowSelector::showEvent(QShowEvent *event)
{
  TolmFrame::showEvent(event);
  if (QWidget *p = parentWidget()) {
    const QRect area(p->mapToGlobal(QPoint(0, 0)), p->size());
    move(area.center() - rect().center());
  }
}

void WindowSelector::keyPressEvent(QKeyEvent *event)
{
  const int n = int(buttons_.size());
  if (n == 0 || event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  switch (event->key()) {
  case Qt::Key_Tab:
  case Qt::Key_Down:
    select((current_ + 1) % n);
    break;
  case Qt::Key_Backtab:
  case Qt::Key_Up:
    select((current_ + n - 1) % n);
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    switchFocus();
    break;
  default:
    TolmFrame::keyPressEvent(event);
  }
}

void WindowSelector::keyReleaseEvent(QKeyEvent *event)
{
  // Letting go of the modifier that opened the selector chooses.
  if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta)
    switchFocus();
  else
    TolmFrame::keyReleaseEvent(event);
}

void WindowSelector::hideEvent(QHideEvent *event)
{
  TolmFrame::hideEvent(event);
  if (loop_)
    loop_->quit();
}

void WindowSelector::exec()
{
  const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();
  setFocus();
  QEventLoop loop;
  loop_ = &loop;
  inLoop_ = true;
  if (isVisible())
    loop.exec();
  inLoop_ = false;
  loop_ = nullptr;
  setWindowModality(Qt::NonModal);
  if (deleteOnClose)
    deleteLater();
}
