#include "SourceCodeControlExplorer.h"

#include "ProjectIcons.h"
#include "SourceCodeControlInterface.h"
#include "SourceCodeControlSystem.h"
#include "SourceControlCompare.h"
#include "TolmListView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMutexLocker>
#include <QSplitter>

namespace
{
SourceCodeControlExplorer::NameAsker &nameAsker()
{
  static SourceCodeControlExplorer::NameAsker asker;
  return asker;
}

bool askName(QWidget *parent, QString &name)
{
  if (nameAsker())
    return nameAsker()(parent, name);
  bool ok = false;
  name = QInputDialog::getText(parent, QStringLiteral("New"), QStringLiteral("Name:"), QLineEdit::Normal, QString(),
                               &ok);
  return ok;
}

QStringList listed(SourceCodeControlSystemProviderInterface *provider, int count)
{
  QStringList names;
  for (int i = 0; i < count; ++i) {
    const QString name = provider->nextName();
    if (name.isEmpty())
      break;
    names << name;
  }
  return names;
}
} // namespace

SourceCodeControlExplorer::NameAsker SourceCodeControlExplorer::setNameAsker(NameAsker asker)
{
  NameAsker previous = nameAsker();
  nameAsker() = std::move(asker);
  return previous;
}

// ---- Rows -------------------------------------------------------------------

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(
    SourceCodeControlExplorerDirectoryItem *parent, const QString &name, SourceCodeControlExplorer *explorer)
  : TolmListViewItem(static_cast<QTreeWidgetItem *>(parent), QStringList{name}),
    path_(parent->repositoryPath() + QLatin1Char('/') + name), explorer_(explorer)
{
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  updateIcon();
}

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(QTreeWidget *list,
                                                                               const QString &repositoryPath,
                                                                               SourceCodeControlExplorer *explorer)
  : TolmListViewItem(list, QStringList{repositoryPath}), path_(repositoryPath), explorer_(explorer)
{
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  updateIcon();
}

void SourceCodeControlExplorerDirectoryItem::setOpen(bool open)
{
  if (open && !subdirectoriesListed_) {
    subdirectoriesListed_ = true;
    if (explorer_)
      explorer_->listSubdirectories(this);
    if (childCount() == 0)
      setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  }
  if (isExpanded() != open) {
    QTreeWidget *tree = treeWidget();
    const bool blocked = tree ? tree->blockSignals(true) : false;
    setExpanded(open);
    if (tree)
      tree->blockSignals(blocked);
  }
  updateIcon();
}

void SourceCodeControlExplorerDirectoryItem::updateIcon()
{
  const bool expandable = childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicator;
  if (!expandable)
    setPixmap(0, ProjectIcons::disabled(ProjectIcons::pixmap(ProjectIcons::FolderClosed)));
  else
    setPixmap(0, ProjectIcons::pixmap(isExpanded() ? ProjectIcons::FolderOpen : ProjectIcons::FolderClosed));
}

SourceCodeControlExplorerFileItem::SourceCodeControlExplorerFileItem(QTreeWidget *list, const QString &name)
  : TolmListViewItem(list, QStringList{name})
{
  setPixmap(0, ProjectIcons::pixmap(ProjectIcons::File));
}

// ---- The dialog -------------------------------------------------------------

SourceCodeControlExplorer::SourceCodeControlExplorer(QWidget *parent, const QString &heading,
                                                     SourceCodeControlSystemProviderInterface *provider,
                                                     bool withChooser)
  : TolmDialog(parent, QStringLiteral("SourceCodeControlExplorer"), true, QStringLiteral("Repository Explorer"),
               QSize(640, 420)),
    provider_(provider)
{
  setCaption(QStringLiteral("Repository Explorer"));
  if (!heading.isEmpty())
    setHeading(heading);
  QFrame *frame = mainFrame();
  auto *row = new QHBoxLayout(frame);
  row->setContentsMargins(8, 8, 8, 4);
  auto *splitter = new QSplitter(Qt::Horizontal, frame);
  directories_ = new TolmListView(splitter, QStringLiteral("SourceCodeControlExplorerDirectories"));
  directories_->setColumnCount(1);
  directories_->setHeaderLabels({QStringLiteral("Options")});
  directories_->header()->setStretchLastSection(true);
  directories_->setContextMenuPolicy(Qt::CustomContextMenu);
  files_ = new TolmListView(splitter, QStringLiteral("SourceCodeControlExplorerFiles"));
  files_->setColumnCount(1);
  files_->setHeaderLabels({QStringLiteral("Filename")});
  files_->setRootIsDecorated(false);
  files_->header()->setStretchLastSection(true);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  row->addWidget(splitter);
  if (withChooser)
    setButtons(Close | EscapeButton, Ok | DefaultButton);
  else
    setButtons(Close | EscapeButton | DefaultButton);

  connect(directories_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
    if (auto *directory = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(item))
      directory->setOpen(true);
  });
  connect(directories_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
    if (auto *directory = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(item))
      directory->updateIcon();
  });
  connect(directories_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current) { directorySelected(current); });
  connect(directories_, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
    contextMenuRequested(directories_->itemAt(point), directories_->viewport()->mapToGlobal(point), 0);
  });

  auto *root = new SourceCodeControlExplorerDirectoryItem(directories_, provider_ ? provider_->repositoryRoot()
                                                                                    : QString(),
                                                          this);
  root->setOpen(true);
  directories_->setCurrentItem(root);
}

SourceCodeControlExplorer::~SourceCodeControlExplorer()
{
  // The lists go with the dialog's children; their last signals find no
  // explorer.
  directories_->disconnect(this);
}

QString SourceCodeControlExplorer::currentDirectoryPath() const
{
  auto *item = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(directories_->currentItem());
  return item ? item->repositoryPath() : QString();
}

QString SourceCodeControlExplorer::currentFileName() const
{
  QTreeWidgetItem *item = files_->currentItem();
  return item ? item->text(0) : QString();
}

bool SourceCodeControlExplorer::listSubdirectories(SourceCodeControlExplorerDirectoryItem *item)
{
  if (!provider_ || !item)
    return false;
  QStringList names;
  {
    QMutexLocker<QRecursiveMutex> hold(&SourceControl::lock());
    int count = 0;
    if (!provider_->list(item->repositoryPath(), true, count)) {
      hold.unlock();
      reportSourceControlFailure(this, provider_);
      return false;
    }
    names = listed(provider_, count);
  }
  for (const QString &name : std::as_const(names))
    new SourceCodeControlExplorerDirectoryItem(item, name, this);
  return true;
}

void SourceCodeControlExplorer::directorySelected(QTreeWidgetItem *row)
{
  auto *item = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(row);
  if (!item)
    return;
  if (!item->filesListed_ && provider_) {
    QMutexLocker<QRecursiveMutex> hold(&SourceControl::lock());
    int count = 0;
    if (provider_->list(item->repositoryPath(), false, count)) {
      item->files_ = listed(provider_, count);
      item->filesListed_ = true;
    } else {
      hold.unlock();
      reportSourceControlFailure(this, provider_);
    }
  }
  files_->clear();
  for (const QString &name : std::as_const(item->files_))
    new SourceCodeControlExplorerFileItem(files_, name);
}

void SourceCodeControlExplorer::newDirectory(SourceCodeControlExplorerDirectoryItem *item)
{
  QString name;
  if (!item || !provider_ || !askName(this, name))
    return;
  bool made = false;
  {
    QMutexLocker<QRecursiveMutex> hold(&SourceControl::lock());
    made = provider_->createDirectory(item->repositoryPath(), name);
  }
  if (!made) {
    reportSourceControlFailure(this, provider_);
    return;
  }
  qDeleteAll(item->takeChildren());
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  item->subdirectoriesListed_ = true;
  listSubdirectories(item);
  if (item->childCount() == 0)
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  item->setExpanded(true);
  item->updateIcon();
}

void SourceCodeControlExplorer::refreshDirectory(SourceCodeControlExplorerDirectoryItem *item)
{
  if (!item || !provider_)
    return;
  bool refreshed = false;
  {
    QMutexLocker<QRecursiveMutex> hold(&SourceControl::lock());
    refreshed = provider_->refreshDirectory(item->repositoryPath());
  }
  if (!refreshed)
    reportSourceControlFailure(this, provider_);
}

void SourceCodeControlExplorer::contextMenuRequested(QTreeWidgetItem *row, const QPoint &position, int)
{
  auto *item = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(row);
  if (!item)
    return;
  QMenu menu(this);
  QAction *create = menu.addAction(QStringLiteral("New"));
  QAction *refresh = menu.addAction(QStringLiteral("Refresh"));
  QAction *chosen = menu.exec(position);
  if (chosen == create)
    newDirectory(item);
  else if (chosen == refresh)
    refreshDirectory(item);
}
