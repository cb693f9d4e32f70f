#include "TargetWindow.h"

#include "ConnectionSelector.h"
#include "HException.h"
#include "LoadFileFactory.h"
#include "PaintHelpers.h"
#include "PropertiesWindow.h"
#include "PropertyOperations.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "TargetDefinitionList.h"
#include "TargetIcons.h"
#include "TargetInterface.h"
#include "TargetInterfaceFactory.h"
#include "TargetJTAGInterface.h"
#include "TargetWindowHost.h"
#include "TolmAction.h"
#include "TolmLinearGradient.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"
#include "WidgetStrip.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QWidgetAction>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

TargetWindow *theWindow = nullptr;

const int rowRole = Qt::UserRole + 1;

// Paints the row and, at its right end, the status badge: text on a rounded
// gradient, 5 pixels of padding, in the list's font at 0.9 of its size.
class BadgeDelegate : public QStyledItemDelegate
{
public:
  explicit BadgeDelegate(TargetWindow *window) : QStyledItemDelegate(window), window_(window) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    QStyledItemDelegate::paint(painter, option, index);
    const int row = index.data(rowRole).toInt();
    const QString text = window_->badgeText(row);
    if (text.isEmpty())
      return;
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.9);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text) + 10;
    const int height = metrics.height() + 2;
    const QRect badge(option.rect.right() - width - 4, option.rect.top() + (option.rect.height() - height) / 2,
                      width, height);
    const bool connected = text == QLatin1String("Connected");
    TolmLinearGradient gradient(connected ? TolmLinearGradient::StatusGreen : TolmLinearGradient::PaleBlue);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0, height / 2.0);
    painter->setClipPath(path);
    gradient.draw(*painter, badge);
    painter->setClipping(false);
    painter->setPen(connected ? QColor(0x2A, 0x70, 0x2A) : QColor(0x60, 0x78, 0xA0));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->setFont(font);
    painter->setPen(gradient.textColor().isValid() ? gradient.textColor() : QColor(Qt::black));
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
  }

private:
  TargetWindow *window_;
};

} // namespace

TargetWindow::TargetWindow(QWidget *parent, TargetInterfaceFactory *factory, TargetDefinitionStore *store,
                           TargetWindowHost *host, const QString &defaultsPath)
  : TolmDockWindow(QStringLiteral("&Targets"), QStringLiteral("TargetsWindow"), parent, QStringLiteral("$ide_targets_window"),
                   TargetIcons::target(false)),
    list_(new TargetDefinitionList(factory, store)), host_(host), defaultsPath_(defaultsPath)
{
  theWindow = this;
  makeAction(QStringLiteral("TargetProperties"), QStringLiteral("Properties..."), SLOT(targetProperties()));
  makeAction(QStringLiteral("TargetConnectSelected"), QStringLiteral("Connect"), SLOT(connectSelectedTargetInterface()));
  makeAction(QStringLiteral("TargetDisconnectSelected"), QStringLiteral("Disconnect"),
             SLOT(disconnectSelectedTargetInterface()));
  makeAction(QStringLiteral("TargetDisconnectConnected"), QStringLiteral("Disconnect"),
             SLOT(disconnectConnectedTargetInterface()));
  makeAction(QStringLiteral("TargetReconnectSelected"), QStringLiteral("Reconnect"),
             SLOT(reconnectSelectedTargetInterface()));
  makeAction(QStringLiteral("TargetReconnectConnected"), QStringLiteral("Reconnect"),
             SLOT(reconnectConnectedTargetInterface()));
  makeAction(QStringLiteral("TargetResetSelected"), QStringLiteral("Reset"), SLOT(resetSelectedTargetInterface()));
  makeAction(QStringLiteral("TargetResetConnected"), QStringLiteral("Reset"), SLOT(resetConnectedTargetInterface()));
  makeAction(QStringLiteral("BlankCheckAllConnected"), QStringLiteral("Blank Check"), SLOT(blankCheckAllConnectedTargetInterface()));
  makeAction(QStringLiteral("EraseAllConnected"), QStringLiteral("Erase All"), SLOT(eraseAllConnectedTargetInterface()));
  makeAction(QStringLiteral("EraseMemoryRangeConnected"), QStringLiteral("Erase Range..."), SLOT(eraseRangeConnectedTargetInterface()));
  makeAction(QStringLiteral("LockAllConnected"), QStringLiteral("Lock All"), SLOT(lockAllConnectedTargetInterface()));
  makeAction(QStringLiteral("LockMemoryRangeConnected"), QStringLiteral("Lock Range..."), SLOT(lockRangeConnectedTargetInterface()));
  makeAction(QStringLiteral("UnlockAllConnected"), QStringLiteral("Unlock All"), SLOT(unlockAllConnectedTargetInterface()));
  makeAction(QStringLiteral("UnlockMemoryRangeConnected"), QStringLiteral("Unlock Range..."),
             SLOT(unlockRangeConnectedTargetInterface()));
  makeAction(QStringLiteral("ExploreSelectedTarget"), QStringLiteral("Explore JTAG Chain..."), SLOT(exploreSelectedTargetInterface()));
  makeAction(QStringLiteral("ProgramConnectedTarget"), QStringLiteral("Program..."), SLOT(showProgrammingDialog()));
  makeAction(QStringLiteral("UploadConnectedTarget"), QStringLiteral("Upload..."), SLOT(showUploadDialog()));

  WidgetStrip *strip = toolStrip();
  strip->setObjectName(QStringLiteral("TargetWindowStrip"));

  view_ = new TolmListView(this, QStringLiteral("TargetList"));
  view_->setColumnCount(1);
  view_->setHeaderLabels({QString()});
  view_->setHeaderHidden(true);
  view_->setRootIsDecorated(false);
  view_->setItemDelegate(new BadgeDelegate(this));
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  view_->setEmptyText(QStringLiteral("No targets"));
  mainLayout()->addWidget(view_);
  connect(view_, &QTreeWidget::itemSelectionChanged, this, &TargetWindow::targetSelectionChanged);
  connect(view_, &QWidget::customContextMenuRequested, this, &TargetWindow::contextMenuRequested);
  connect(view_, &QTreeWidget::itemChanged, this, &TargetWindow::itemRenamed);
  connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { connectSelectedTargetInterface(); });
  connect(view_, &QTreeWidget::itemActivated, this, [this] { connectSelectedTargetInterface(); });
  connectMenu_ = new QMenu(this);
  connectMenu_->setObjectName(QStringLiteral("ConnectMenu"));
  connect(connectMenu_, &QMenu::aboutToShow, this, &TargetWindow::targetMenuAboutToShow);
  targetSelectionChanged();
  timer_ = startTimer(200);
}

TargetWindow::~TargetWindow()
{
  releaseShownProperties();
  // The list's signals must not reach this window while its parts go.
  view_->disconnect(this);
  view_->blockSignals(true);
  if (theWindow == this)
    theWindow = nullptr;
}

TargetWindow *TargetWindow::instance()
{
  return theWindow;
}

TolmAction *TargetWindow::makeAction(const QString &objectName, const QString &text, const char *slot)
{
  auto *action = new TolmAction(this, objectName);
  action->setText(text);
  connect(action, SIGNAL(triggered()), this, slot);
  actions_.insert(objectName, action);
  return action;
}

QString TargetWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightMiddle")
                                                   : QStringLiteral("DockRightMiddle");
}

void TargetWindow::showError(const QString &text)
{
  lastError_ = text;
  TolmMessageBox::run(TolmMessageBox::Critical, this, QApplication::applicationName(), QStringLiteral("Targets"),
                      text, TolmDialog::Ok | TolmDialog::DefaultButton);
}

int TargetWindow::currentRow() const
{
  QTreeWidgetItem *item = view_->currentItem();
  if (!item || !item->isSelected())
    return -1;
  return item->data(0, rowRole).toInt();
}

TargetInterface *TargetWindow::currentTargetInterface() const
{
  const int row = currentRow();
  return row >= 0 && row < list_->count() ? list_->at(row).target : nullptr;
}

TargetInterface *TargetWindow::findTargetByName(const QString &name) const
{
  return list_->findTargetByName(name);
}

QTreeWidgetItem *TargetWindow::itemOf(const TargetInterface *target) const
{
  const int row = list_->rowOf(target);
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    if (view_->topLevelItem(i)->data(0, rowRole).toInt() == row)
      return view_->topLevelItem(i);
  return nullptr;
}

QString TargetWindow::badgeText(int row) const
{
  if (row < 0 || row >= list_->count())
    return QString();
  const TargetDefinitionList::Entry &entry = list_->at(row);
  if (entry.target->isConnected())
    return QStringLiteral("Connected");
  if (entry.presentCount == 1)
    return QStringLiteral("Present");
  if (entry.presentCount >= 2)
    return QStringLiteral("%1 Present").arg(entry.presentCount);
  return QString();
}

void TargetWindow::applyRow(QTreeWidgetItem *item, int row)
{
  const TargetDefinitionList::Entry &entry = list_->at(row);
  item->setData(0, rowRole, row);
  item->setText(0, entry.name);
  item->setIcon(0, entry.favourite ? TargetIcons::favourite()
                                   : TargetIcons::target(entry.target->icon() == QLatin1String("connected")));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  if (auto *tolm = dynamic_cast<TolmListViewItem *>(item))
    tolm->setSortGroup(entry.favourite ? -1 : 0);
}

void TargetWindow::refill(int selectRow)
{
  filling_ = true;
  view_->clear();
  for (int row = 0; row < list_->count(); ++row) {
    auto *item = new TolmListViewItem(view_);
    applyRow(item, row);
  }
  view_->sortItems(0, Qt::AscendingOrder);
  filling_ = false;
  if (selectRow >= 0 && selectRow < list_->count()) {
    QTreeWidgetItem *item = itemOf(list_->at(selectRow).target);
    view_->setCurrentItem(item);
    item->setSelected(true);
  }
  targetSelectionChanged();
}

void TargetWindow::load()
{
  if (host_) {
    host_->connectTargetInterface(nullptr);
    if (host_->currentTarget() && host_->currentTarget()->isConnected())
      return;
  }
  try {
    releaseShownProperties();
    list_->load(defaultsPath_);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
  refill(0);
}

void TargetWindow::save()
{
  for (;;) {
    try {
      if (!list_->save() && !list_->canSave())
        lastError_ =
          QStringLiteral("The target list was not saved: the stored list could not be read or kept aside.");
      return;
    } catch (const HException &e) {
      const QString text = QStringLiteral("Cannot write the target definition file:\n\n") + QString::fromUtf8(e.text());
      lastError_ = text;
      const int answer = TolmMessageBox::run(TolmMessageBox::Critical, this, QApplication::applicationName(),
                                             QStringLiteral("Can't write file"), text,
                                             TolmDialog::Retry | TolmDialog::DefaultButton,
                                             TolmDialog::Cancel | TolmDialog::EscapeButton) &
                         0xff;
      if (answer != TolmDialog::Retry)
        return;
    }
  }
}

bool TargetWindow::targetConnected() const
{
  return host_ && host_->currentTarget() && host_->currentTarget()->isConnected();
}

void TargetWindow::updateActions()
{
  TargetInterface *selected = currentTargetInterface();
  const bool selectedConnected = selected && selected->isConnected();
  const bool debugging = host_ && host_->isDebugging();
  TargetInterface *current = host_ ? host_->currentTarget() : nullptr;
  const bool currentConnected = current && current->isConnected();
  const unsigned flags = selected ? selected->flags() : 0;
  auto bit = [flags](int n) { return (flags >> n) & 1u; };
  const QString selectedName = selected ? list_->at(currentRow()).name : QString();
  const int currentRowIndex = current ? list_->rowOf(current) : -1;
  // A target that a debug session made for its project has no row: it
  // goes by its own name.
  const QString currentName = currentRowIndex >= 0 ? list_->at(currentRowIndex).name
                              : current            ? current->interfaceName()
                                                   : QString();

  action(QStringLiteral("TargetProperties"))->setEnabled(true);
  action(QStringLiteral("TargetConnectSelected"))->setEnabled(selected && !selectedConnected);
  action(QStringLiteral("TargetConnectSelected"))->setText(selectedName);
  action(QStringLiteral("TargetDisconnectSelected"))->setEnabled(selectedConnected);
  action(QStringLiteral("TargetDisconnectConnected"))->setEnabled(currentConnected);
  action(QStringLiteral("TargetDisconnectConnected"))->setText(currentName);
  action(QStringLiteral("TargetReconnectSelected"))->setEnabled(selectedConnected);
  action(QStringLiteral("TargetReconnectConnected"))->setEnabled(currentConnected);
  action(QStringLiteral("TargetReconnectConnected"))->setText(currentName);
  action(QStringLiteral("TargetResetSelected"))->setEnabled(selectedConnected && bit(4));
  action(QStringLiteral("TargetResetConnected"))
      ->setEnabled(currentConnected && (current->flags() >> 4 & 1u) && !debugging);
  action(QStringLiteral("TargetResetConnected"))->setText(currentName);
  const bool memoryCommands = selectedConnected && !debugging;
  action(QStringLiteral("BlankCheckAllConnected"))->setEnabled(memoryCommands && bit(19));
  action(QStringLiteral("EraseAllConnected"))->setEnabled(memoryCommands && bit(11));
  action(QStringLiteral("EraseMemoryRangeConnected"))->setEnabled(memoryCommands && bit(8));
  action(QStringLiteral("LockAllConnected"))->setEnabled(memoryCommands && bit(14));
  action(QStringLiteral("LockMemoryRangeConnected"))->setEnabled(memoryCommands && bit(13));
  action(QStringLiteral("UnlockAllConnected"))->setEnabled(memoryCommands && bit(16));
  action(QStringLiteral("UnlockMemoryRangeConnected"))->setEnabled(memoryCommands && bit(15));
  auto *jtag = dynamic_cast<TargetJTAGInterface *>(selected);
  action(QStringLiteral("ExploreSelectedTarget"))
      ->setEnabled(selected && !selectedConnected && !debugging && jtag && jtag->hasJTAG());
  const bool regions = memoryCommands && !selected->memoryInterfaceNames().isEmpty();
  action(QStringLiteral("ProgramConnectedTarget"))->setEnabled(regions);
  action(QStringLiteral("UploadConnectedTarget"))->setEnabled(regions);
}

void TargetWindow::targetSelectionChanged()
{
  if (filling_)
    return;
  updateActions();
  showSelectedProperties();
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = view_->topLevelItem(i);
    const int row = item->data(0, rowRole).toInt();
    if (list_->updatePresence(row))
      view_->update(view_->indexForItem(item));
  }
}

namespace {

// A target value set in the properties window is kept with the list at once.
class SavingObserver : public PropertyOperations
{
public:
  explicit SavingObserver(TargetWindow *window) : window_(window) {}
  void propertyChanged(PropertyValue *) override { window_->save(); }

private:
  TargetWindow *window_;
};

} // namespace

void TargetWindow::releaseShownProperties()
{
  if (!shownProperties_)
    return;
  if (PropertiesWindow *properties = PropertiesWindow::instance())
    properties->clearProperties(QStringLiteral("target-properties"));
  shownProperties_.reset();
}

void TargetWindow::showSelectedProperties()
{
  static const QString key = QStringLiteral("target-properties");
  PropertiesWindow *properties = PropertiesWindow::instance();
  if (!properties)
    return;
  const int row = currentRow();
  auto values = std::make_unique<PropertyValueList>();
  if (row >= 0)
    list_->at(row).target->propertyValues(*values);
  if (values->isEmpty()) {
    properties->clearProperties(key);
    shownProperties_.reset();
    return;
  }
  // The properties window holds the list only while it shows it: the one
  // shown before is let go only once the window has taken the new one.
  if (!propertyObserver_)
    propertyObserver_ = std::make_unique<SavingObserver>(this);
  properties->showProperties(key, this, QStringLiteral("Target Properties"), values.get(), false,
                             propertyObserver_.get());
  shownProperties_ = std::move(values);
}

void TargetWindow::refresh()
{
  targetSelectionChanged();
}

void TargetWindow::timerEvent(QTimerEvent *event)
{
  if (event->timerId() != timer_)
    return TolmDockWindow::timerEvent(event);
  const int row = list_->scanNext();
  if (row >= 0 && list_->updatePresence(row))
    if (QTreeWidgetItem *item = itemOf(list_->at(row).target))
      view_->update(view_->indexForItem(item));
}

void TargetWindow::targetProperties()
{
  const int row = currentRow();
  if (row < 0)
    return;
  PropertyValueList values;
  list_->at(row).target->propertyValues(values);
  if (values.isEmpty())
    return;
  SimplePropertiesDialog dialog(list_->at(row).name + QStringLiteral(" Properties"), this, &values);
  dialog.setWindowTitle(QStringLiteral("Target Properties"));
  dialog.exec();
  save();
}

void TargetWindow::connectTarget(TargetInterface *target)
{
  if (!host_ || !target)
    return;
  try {
    host_->connectTargetInterface(target);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
  const int row = list_->rowOf(target);
  if (QTreeWidgetItem *item = itemOf(target))
    applyRow(item, row);
  targetSelectionChanged();
  view_->viewport()->update();
}

void TargetWindow::connectSelectedTargetInterface()
{
  TargetInterface *target = currentTargetInterface();
  if (!target || target->isConnected())
    return;
  if (host_)
    host_->showTargetLog(true);
  connectTarget(target);
}

void TargetWindow::connectTargetInterfaceByIndex(int index)
{
  if (index >= 0 && index < list_->count())
    connectTarget(list_->at(index).target);
}

void TargetWindow::reconnectSelectedTargetInterface()
{
  connectTarget(currentTargetInterface());
}

void TargetWindow::reconnectConnectedTargetInterface()
{
  if (host_)
    connectTarget(host_->currentTarget());
}

void TargetWindow::disconnectConnectedTargetInterface()
{
  if (!host_)
    return;
  TargetInterface *was = host_->currentTarget();
  host_->connectTargetInterface(nullptr);
  if (QTreeWidgetItem *item = was ? itemOf(was) : nullptr)
    applyRow(item, list_->rowOf(was));
  targetSelectionChanged();
  view_->viewport()->update();
}

void TargetWindow::disconnectSelectedTargetInterface()
{
  TargetInterface *target = currentTargetInterface();
  if (target && target->isConnected())
    disconnectConnectedTargetInterface();
}

void TargetWindow::resetSelectedTargetInterface()
{
  resetConnectedTargetInterface();
}

void TargetWindow::resetConnectedTargetInterface()
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (target && target->isConnected()) {
    try {
      target->reset(false, false);
    } catch (const HException &e) {
      showError(QString::fromStdString(e.message));
    }
  }
}

void TargetWindow::ensureTargetInterfaceVisible(TargetInterface *target)
{
  if (QTreeWidgetItem *item = itemOf(target)) {
    view_->setCurrentItem(item);
    view_->scrollToItem(item);
  }
}

void TargetWindow::toggleFavorite()
{
  const int row = currentRow();
  if (row < 0)
    return;
  const TargetInterface *target = list_->at(row).target;
  list_->setFavourite(row, !list_->at(row).favourite);
  refill(list_->rowOf(target));
}

void TargetWindow::newTarget(int typeIndex)
{
  const int row = list_->newTarget(typeIndex);
  refill(row);
}

void TargetWindow::restoreDefaultTargets()
{
  if (TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("Overwrite targets"),
                          QStringLiteral("Overwrite targets"),
                          QStringLiteral("Are you sure you want to overwrite the existing targets with the default "
                                         "set of targets?"),
                          TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton) !=
      TolmDialog::Yes)
    return;
  if (host_) {
    host_->connectTargetInterface(nullptr);
    if (targetConnected())
      return;
  }
  // Forget the list and which defaults were added, then read them again.
  list_->forgetStored();
  load();
  save();
}

void TargetWindow::exportTargetDefinitions()
{
  QString path = chooser_ ? chooser_(QStringLiteral("Export Target Definitions To XML File"),
                                     QStringLiteral("XML Files (*.xml);;All Files (*)"), QStringLiteral("targets.xml"), true)
                          : QFileDialog::getSaveFileName(this, QStringLiteral("Export Target Definitions To XML File"),
                                                         QStringLiteral("targets.xml"),
                                                         QStringLiteral("XML Files (*.xml);;All Files (*)"), nullptr,
                                                         QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty())
    return;
  if (QFileInfo::exists(path) &&
      TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("File already exists"),
                          QStringLiteral("File already exists"),
                          QStringLiteral("Are you sure you want to overwrite the existing file?"),
                          TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton) !=
          TolmDialog::Yes)
    return;
  try {
    list_->exportTo(path);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

void TargetWindow::importTargetDefinitions()
{
  QString path = chooser_ ? chooser_(QStringLiteral("Import Target Definitions From XML File"),
                                     QStringLiteral("XML Files (*.xml);;All Files (*)"), QString(), false)
                          : QFileDialog::getOpenFileName(this, QStringLiteral("Import Target Definitions From XML File"),
                                                         QString(), QStringLiteral("XML Files (*.xml);;All Files (*)"));
  if (path.isEmpty())
    return;
  if (host_) {
    host_->connectTargetInterface(nullptr);
    if (targetConnected())
      return;
  }
  try {
    releaseShownProperties();
    list_->importFrom(path);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
  refill(0);
}

void TargetWindow::copy()
{
  list_->copy(currentRow());
}

void TargetWindow::paste()
{
  refill(list_->paste());
}

void TargetWindow::rename()
{
  if (QTreeWidgetItem *item = view_->currentItem())
    view_->editItem(item, 0);
}

void TargetWindow::itemRenamed(QTreeWidgetItem *item, int column)
{
  if (filling_ || column != 0 || !item)
    return;
  const int row = item->data(0, rowRole).toInt();
  if (row >= 0 && row < list_->count() && list_->at(row).name != item->text(0)) {
    list_->rename(row, item->text(0));
    updateActions();
  }
}

void TargetWindow::del()
{
  const int row = currentRow();
  if (row < 0 || list_->at(row).target->isConnected())
    return;
  const QString name = list_->at(row).name;
  if (TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("About to delete ") + name,
                          QStringLiteral("About to delete ") + name,
                          QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?"),
                          TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton) !=
      TolmDialog::Yes)
    return;
  view_->blockSignals(true);
  releaseShownProperties();
  list_->remove(row);
  view_->blockSignals(false);
  refill(qMin(row, list_->count() - 1));
}

void TargetWindow::selectTarget(int index)
{
  if (!connectionMenuTarget_ || index < 0 || index >= connections_.size())
    return;
  connectionMenuTarget_->setConnection(connections_[index]);
  save();
}

void TargetWindow::executeTargetInterfaceMenuEntry(int id)
{
  const int index = id - 1000;
  if (extrasTarget_ && index >= 0 && index < extrasEntries_.size()) {
    try {
      extrasTarget_->executeExtrasMenuEntry(extrasEntries_[index]);
    } catch (const HException &e) {
      showError(QString::fromStdString(e.message));
    }
  }
}

QMenu *TargetWindow::buildContextMenu(QTreeWidgetItem *item)
{
  auto *menu = new QMenu(this);
  const int row = item ? item->data(0, rowRole).toInt() : -1;
  TargetInterface *target = row >= 0 && row < list_->count() ? list_->at(row).target : nullptr;
  if (target) {
    const bool connected = target->isConnected();
    const bool debugging = host_ && host_->isDebugging();
    if (target->hasConnectionChoice() && !targetConnected()) {
      const QStringList connections = target->connections();
      if (connections.size() >= 2) {
        connectionMenuTarget_ = target;
        connections_ = connections;
        QMenu *sub = menu->addMenu(QStringLiteral("&Select Target Connection"));
        for (int i = 0; i < connections.size(); ++i) {
          QAction *a = sub->addAction(connections[i], this, [this, i] { selectTarget(i); });
          a->setCheckable(true);
          a->setChecked(connections[i] == target->selectedConnection());
        }
      }
    }
    for (const char *name : {"TargetConnectSelected", "ExploreSelectedTarget", "TargetDisconnectSelected",
                             "TargetReconnectSelected"})
      menu->addAction(action(QString::fromLatin1(name)));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("TargetResetSelected")));
    if (target->flags() >> 8 & 1u) {
      menu->addSeparator();
      for (const char *name : {"EraseAllConnected", "EraseMemoryRangeConnected", "BlankCheckAllConnected",
                               "LockAllConnected", "LockMemoryRangeConnected", "UnlockAllConnected",
                               "UnlockMemoryRangeConnected"})
        menu->addAction(action(QString::fromLatin1(name)));
    }
    extrasEntries_ = target->extrasMenuEntries();
    extrasTarget_ = target;
    for (int i = 0; i < extrasEntries_.size(); ++i)
      menu->addAction(extrasEntries_[i], this, [this, i] { executeTargetInterfaceMenuEntry(1000 + i); });
    if (loadFiles_ && !loadFiles_->formats().isEmpty() && connected && !debugging) {
      menu->addSeparator();
      QMenu *download = buildLoadFileMenu(false, menu);
      download->setTitle(QStringLiteral("&Download File"));
      menu->addMenu(download);
      QMenu *verify = buildLoadFileMenu(true, menu);
      verify->setTitle(QStringLiteral("&Verify File"));
      menu->addMenu(verify);
    }
    if (connected && !debugging && !target->memoryInterfaceNames().isEmpty()) {
      menu->addSeparator();
      menu->addAction(action(QStringLiteral("ProgramConnectedTarget")));
      menu->addAction(action(QStringLiteral("UploadConnectedTarget")));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Copy"), this, &TargetWindow::copy);
    menu->addAction(QStringLiteral("&Paste"), this, &TargetWindow::paste)->setEnabled(list_->canPaste());
    menu->addAction(QStringLiteral("De&lete"), this, &TargetWindow::del)->setEnabled(!connected);
    menu->addAction(QStringLiteral("Rena&me"), this, &TargetWindow::rename)->setEnabled(!connected);
    menu->addAction(list_->at(row).favourite ? QStringLiteral("Forget &Favorite") : QStringLiteral("Make &Favorite"),
                    this, &TargetWindow::toggleFavorite);
  }
  if (list_->factory() && !list_->factory()->types().isEmpty()) {
    QMenu *sub = menu->addMenu(QStringLiteral("&New Target Interface"));
    const auto &types = list_->factory()->types();
    for (int i = 0; i < types.size(); ++i)
      sub->addAction(types[i].menuText, this, [this, i] { newTarget(i); });
    if (!target)
      menu->addAction(QStringLiteral("&Paste"), this, &TargetWindow::paste)->setEnabled(list_->canPaste());
  }
  menu->addSeparator();
  QMenu *admin = menu->addMenu(QStringLiteral("&Admin"));
  admin->addAction(QStringLiteral("Re&store Default Targets"), this, &TargetWindow::restoreDefaultTargets);
  admin->addAction(QStringLiteral("E&xport Target Definitions To XML..."), this,
                   &TargetWindow::exportTargetDefinitions);
  admin->addAction(QStringLiteral("&Import Target Definitions From XML..."), this,
                   &TargetWindow::importTargetDefinitions);
  if (target) {
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("TargetProperties")));
  }
  // No keyboard accelerators in this menu.
  for (QAction *a : menu->actions())
    a->setShortcut(QKeySequence());
  return menu;
}

void TargetWindow::targetMenuAboutToShow()
{
  connectMenu_->clear();
  auto *item = new QWidgetAction(connectMenu_);
  item->setDefaultWidget(new ConnectionSelector(this, connectMenu_));
  connectMenu_->addAction(item);
}

void TargetWindow::contextMenuRequested(const QPoint &point)
{
  QTreeWidgetItem *item = view_->itemAt(point);
  if (item) {
    view_->setCurrentItem(item);
    item->setSelected(true);
  }
  std::unique_ptr<QMenu> menu(buildContextMenu(item));
  menu->exec(view_->viewport()->mapToGlobal(point));
}
