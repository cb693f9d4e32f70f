#include "InstallPages.h"

#include "InstallCheckMessageBox.h"
#include "InstallDesktopItems.h"
#include "InstallSettingItems.h"
#include "InstallWidgets.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

InstallConfigurationList *treeOf(InstallApplication *application)
{
  return application ? application->configurationList() : nullptr;
}

QLabel *richLabel(const QString &text, QWidget *parent)
{
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

} // namespace

InstallConfigurationItemCheckBox::InstallConfigurationItemCheckBox(QTreeWidget *list, const QString &text,
                                                                   InstallConfigurationItem *item,
                                                                   const QString &description)
    : QObject(nullptr), QTreeWidgetItem(list, QStringList(text)), item_(item), description_(description)
{
  // The row is already in the list, whose change signal reaches
  // stateChange: its flags and first mark must not deselect the item.
  applying_ = true;
  setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  setCheckState(0, Qt::Unchecked);
  applying_ = false;
  connect(item, &InstallConfigurationItem::willInstallChanged, this,
          &InstallConfigurationItemCheckBox::willInstallChanged);
  willInstallChanged(item->willInstall() ? 1 : 0);
}

void InstallConfigurationItemCheckBox::willInstallChanged(int on)
{
  InstallConfigurationItem *up = item_->parentItem();
  const bool parentWillInstall = !up || up->willInstall();
  applying_ = true;
  setDisabled(!parentWillInstall);
  setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  applying_ = false;
  stateChange(on != 0);
}

void InstallConfigurationItemCheckBox::stateChange(bool on)
{
  if (applying_)
    return;
  if (item_->isSelected() != on)
    item_->setInstall(on, false);
}

InstallCheckBoxDialog::InstallCheckBoxDialog(InstallApplication *application, const QString &title,
                                             const QString &subtitle, const QString &text)
    : InstallTextDialog(application, title, subtitle, text)
{
  // The text page's stretch goes below the list.
  delete pageLayout->takeAt(pageLayout->count() - 1);
  list_ = new QTreeWidget(this);
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Item")});
  list_->header()->hide();
  list_->setRootIsDecorated(false);
  pageLayout->addWidget(list_, 1);
  description_ = richLabel(QString(), this);
  pageLayout->addWidget(description_);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &InstallCheckBoxDialog::selectionChanged);
  connect(list_, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem *row, int) {
    if (auto *box = dynamic_cast<InstallConfigurationItemCheckBox *>(row))
      box->stateChange(row->checkState(0) == Qt::Checked);
  });
  selectionChanged();
}

InstallConfigurationItemCheckBox *InstallCheckBoxDialog::addItem(const QString &name, const QString &description,
                                                                 InstallConfigurationItem *item)
{
  return new InstallConfigurationItemCheckBox(list_, expandInstallMacros(name), item,
                                              expandInstallMacros(description));
}

int InstallCheckBoxDialog::count() const
{
  return list_->topLevelItemCount();
}

void InstallCheckBoxDialog::selectionChanged()
{
  QString text = QStringLiteral("<b>Description:</b> ");
  const QList<QTreeWidgetItem *> rows = list_->selectedItems();
  if (!rows.isEmpty())
    if (auto *box = dynamic_cast<InstallConfigurationItemCheckBox *>(rows.first()))
      text += box->description() + QLatin1Char('.');
  description_->setText(text);
}

QList<InstallConfigurationItem *> InstallCheckBoxDialog::shownItems(const char *className) const
{
  QList<InstallConfigurationItem *> found;
  QList<InstallConfigurationItem *> shown;
  if (InstallConfigurationList *tree = treeOf(application()))
    tree->findItems(className, found);
  for (InstallConfigurationItem *item : found)
    if (item->isShownInTree())
      shown.append(item);
  return shown;
}

InstallAssociateFilesDialog::InstallAssociateFilesDialog(InstallApplication *application)
    : InstallCheckBoxDialog(application, QStringLiteral("Associate Files"),
                            QStringLiteral("Select the file types you want to associate with $(Product)."),
                            QStringLiteral("The installer can associate the following file types with $(Product) "
                                           "$(Version).<p>Select the files you want associate, then click Next to "
                                           "continue."))
{
  for (InstallConfigurationItem *item : shownItems("InstallFreeDesktopMimeTypeConfigurationItem"))
    if (auto *type = qobject_cast<InstallFreeDesktopMimeTypeConfigurationItem *>(item))
      addItem(type->extension() + QStringLiteral(" Files"), type->comment(), item);
  for (InstallConfigurationItem *item : shownItems("InstallFileAssociationConfigurationItem"))
    if (auto *type = qobject_cast<InstallFileAssociationConfigurationItem *>(item))
      addItem(type->extension() + QStringLiteral(" Files"), type->typeDescription(), item);
}

InstallEnvironmentVariablesDialog::InstallEnvironmentVariablesDialog(InstallApplication *application)
    : InstallCheckBoxDialog(application, QStringLiteral("Update Environment Variables"),
                            QStringLiteral("Select the environment variables that you want to update."),
                            QStringLiteral("The installer can update the following environment variables in order "
                                           "to run $(Product) $(Version).<p>Select the environment variables you "
                                           "want to update, then click Next to continue."))
{
  for (InstallConfigurationItem *item : shownItems("InstallSystemEnvironmentConfigurationItem"))
    if (auto *variable = qobject_cast<InstallEnvironmentConfigurationItem *>(item))
      addItem(QStringLiteral("Update ") + variable->variableName(), QString(), item);
}

InstallOptionalDialog::InstallOptionalDialog(InstallApplication *application)
    : InstallCheckBoxDialog(application, QStringLiteral("Additional Components"),
                            QStringLiteral("Select the additional components to install."),
                            QStringLiteral("The installer can install the following additional components.<p>"
                                           "Select required components, then click Next to continue."))
{
  for (InstallConfigurationItem *item : shownItems("InstallConfigurationItem")) {
    if (item->level() != 3 && item->level() != 4)
      continue;
    InstallConfigurationItemCheckBox *row =
        addItem(QStringLiteral("Install ") + item->itemName(), item->itemDescription(), item);
    if (item->level() == 4) {
      row->setCheckState(0, Qt::Checked);
      item->setInstall(true, false);
    }
  }
}

InstallChooseDestinationDialog::InstallChooseDestinationDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Choose Destination Location"),
                          QStringLiteral("Select folder where Setup will install files."))
{
  pageLayout->addWidget(richLabel(
      expandInstallMacros(QStringLiteral("Setup will install $(Product) $(Version) in the following folder.<p>To "
                                         "install to this folder, click Next. To install to a different folder, "
                                         "click Browse and select another folder.")),
      this));
  pageLayout->addStretch(1);
  auto *box = new QGroupBox(QStringLiteral("Destination Folder"), this);
  auto *row = new QHBoxLayout(box);
  row->setSpacing(4);
  edit_ = new QLineEdit(box);
  edit_->setObjectName(QStringLiteral("destination"));
  row->addWidget(edit_, 1);
  auto *browseButton = new QToolButton(box);
  browseButton->setText(QStringLiteral("..."));
  row->addWidget(browseButton);
  pageLayout->addWidget(box);
  refresh();
  connect(edit_, &QLineEdit::textEdited, this, &InstallChooseDestinationDialog::textChanged);
  connect(browseButton, &QToolButton::clicked, this, &InstallChooseDestinationDialog::browse);
}

void InstallChooseDestinationDialog::refresh()
{
  edit_->setText(expandInstallMacros(QStringLiteral("$(DestDir)")));
}

void InstallChooseDestinationDialog::textChanged(const QString &text)
{
  setInstallMacroText(QStringLiteral("DestDir"), text);
}

void InstallChooseDestinationDialog::browse()
{
  const QString answer =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Please select destination folder."),
                                        expandInstallMacros(QStringLiteral("$(DestDir)")), QFileDialog::ShowDirsOnly);
  if (answer.isEmpty())
    return;
  setInstallMacroText(QStringLiteral("DestDir"), answer);
  refresh();
}

InstallProgramFolderDialog::InstallProgramFolderDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Select Program Folder"),
                          QStringLiteral("Please select a program folder."))
{
  pageLayout->addWidget(richLabel(QStringLiteral("Setup will add program icons to the Program Folder below.<p>You "
                                                 "may type a new folder name. Click Next to continue."),
                                  this));
  pageLayout->addStretch(1);
  auto *box = new QGroupBox(QStringLiteral("Program Folder"), this);
  auto *row = new QHBoxLayout(box);
  edit_ = new QLineEdit(box);
  row->addWidget(edit_);
  pageLayout->addWidget(box);
  refresh();
  connect(edit_, &QLineEdit::textEdited, this, &InstallProgramFolderDialog::textChanged);
}

void InstallProgramFolderDialog::refresh()
{
  edit_->setText(expandInstallMacros(QStringLiteral("$(ProgramFolderDir)")));
}

void InstallProgramFolderDialog::textChanged(const QString &text)
{
  setInstallMacroText(QStringLiteral("ProgramFolderDir"), text);
}

InstallConfigurationDialog::InstallConfigurationDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Choose Configuration"),
                          QStringLiteral("Select the type of installation to carry out."))
{
  auto *box = new QGroupBox(QStringLiteral("Configuration"), this);
  auto *grid = new QGridLayout(box);
  grid->setHorizontalSpacing(16);
  group_ = new QButtonGroup(this);
  static const char *const choices[][2] = {
      {"Minimal", "Install the minimum number of files required for installation"},
      {"Typical", "Install all the files required for most users"},
      {"Full", "Install all files"},
      {"Custom", "Manually select the files to install"},
  };
  for (int id = 0; id < 4; ++id) {
    auto *radio = new QRadioButton(QString::fromLatin1(choices[id][0]), box);
    group_->addButton(radio, id);
    grid->addWidget(radio, id, 0);
    auto *label = new QLabel(QString::fromLatin1(choices[id][1]), box);
    label->setWordWrap(true);
    grid->addWidget(label, id, 1);
  }
  grid->setColumnStretch(1, 1);
  pageLayout->addWidget(box);
  pageLayout->addStretch(1);
  if (application) {
    installationModeChanged(application->mode());
    connect(application, &InstallApplication::modeChanged, this, &InstallConfigurationDialog::installationModeChanged);
  }
  connect(group_, &QButtonGroup::idClicked, this, &InstallConfigurationDialog::update);
}

void InstallConfigurationDialog::update(int id)
{
  if (id >= 0 && id <= 3 && application())
    application()->setMode(InstallApplication::Mode(id));
}

void InstallConfigurationDialog::installationModeChanged(InstallApplication::Mode mode)
{
  if (mode >= InstallApplication::Minimal && mode <= InstallApplication::Custom)
    if (QAbstractButton *button = group_->button(int(mode)))
      button->setChecked(true);
}

CustomItem::CustomItem(QTreeWidget *tree, QTreeWidgetItem *parent, InstallConfigurationItem *item)
    : QObject(nullptr), QTreeWidgetItem(), item_(item)
{
  if (parent)
    parent->addChild(this);
  else
    tree->addTopLevelItem(this);
  connect(item, &InstallConfigurationItem::willInstallChanged, this, &CustomItem::update);
  update();
}

void CustomItem::update()
{
  setText(1, item_->itemName());
  setIcon(0, QIcon(installerFeaturePixmap(item_->willInstall())));
}

InstallCustomSetupDialog::InstallCustomSetupDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Custom Setup"),
                          QStringLiteral("Select the program features that you want to install"))
{
  pageLayout->addWidget(
      richLabel(QStringLiteral("Click on an icon in the list below to change how a feature is installed."), this));
  pageLayout->addSpacing(10);
  auto *row = new QHBoxLayout;
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({QStringLiteral("Icon"), QStringLiteral("Name")});
  tree_->header()->hide();
  tree_->setRootIsDecorated(true);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(true);
  tree_->viewport()->installEventFilter(this);
  row->addWidget(tree_, 3);
  description_ = richLabel(QString(), this);
  description_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  description_->setMargin(4);
  row->addWidget(description_, 2);
  pageLayout->addLayout(row, 1);
  onSelection(nullptr);
  if (InstallConfigurationList *list = treeOf(application))
    list->forEachShownItem(*this, nullptr, false);
  tree_->expandAll();
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current, QTreeWidgetItem *) { onSelection(current); });
}

void *InstallCustomSetupDialog::build(void *previous, InstallConfigurationItem *item)
{
  return static_cast<QTreeWidgetItem *>(new CustomItem(tree_, static_cast<QTreeWidgetItem *>(previous), item));
}

void InstallCustomSetupDialog::onSelection(QTreeWidgetItem *row)
{
  QString text = QStringLiteral("<b>Description:</b> ");
  QString level;
  QString status;
  if (auto *custom = dynamic_cast<CustomItem *>(row)) {
    InstallConfigurationItem *item = custom->item();
    if (!item->itemDescription().isEmpty())
      text += item->itemDescription() + QLatin1Char('.');
    switch (item->level()) {
    case 0:
      level = QStringLiteral("Required for minimal installation.");
      break;
    case 1:
      level = QStringLiteral("Required for typical installation.");
      break;
    case 2:
      level = QStringLiteral("Required for full installation.");
      break;
    default:
      level = QStringLiteral("Optional installation.");
      break;
    }
    switch (item->installedState()) {
    case InstallConfigurationItem::notInstalled:
      status = QStringLiteral("Not currently installed.");
      break;
    case InstallConfigurationItem::partiallyInstalled:
      status = QStringLiteral("Only partially installed.");
      break;
    case InstallConfigurationItem::fullyInstalled:
      status = QStringLiteral("Currently installed.");
      break;
    }
  }
  description_->setText(text + QStringLiteral("<p><b>Installation Level:</b> ") + level +
                        QStringLiteral("<p><b>Status:</b> ") + status);
}

bool InstallCustomSetupDialog::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    QTreeWidgetItem *row = tree_->itemAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && row && tree_->columnAt(int(mouse->position().x())) == 0) {
      tree_->setCurrentItem(row);
      QMenu menu(this);
      const QPixmap on = installerFeaturePixmap(true);
      menu.addAction(QIcon(on), QStringLiteral("This feature will be installed on the local hard drive."))
          ->setData(0);
      menu.addAction(QIcon(on),
                     QStringLiteral("This feature, and all subfeatures, will be installed on the local hard drive."))
          ->setData(1);
      menu.addSeparator();
      menu.addAction(QIcon(installerFeaturePixmap(false)), QStringLiteral("This feature will not be available."))
          ->setData(2);
      if (QAction *chosen = menu.exec(tree_->viewport()->mapToGlobal(mouse->position().toPoint())))
        popupSelected(chosen->data().toInt());
      return true;
    }
  }
  return InstallWizardDialog::eventFilter(watched, event);
}

void InstallCustomSetupDialog::popupSelected(int id)
{
  auto *row = dynamic_cast<CustomItem *>(tree_->currentItem());
  if (!row)
    return;
  InstallConfigurationItem *item = row->item();
  switch (id) {
  case 1:
    item->setInstall(true, true);
    [[fallthrough]];
  case 0:
    for (QTreeWidgetItem *up = row; up; up = up->parent())
      if (auto *custom = dynamic_cast<CustomItem *>(up))
        custom->item()->setInstall(true, false);
    break;
  case 2:
    if (item->level() == 0 &&
        askUser(QStringLiteral("Remove ") + item->itemName() + QLatin1Char('?'),
                QStringLiteral("The ") + item->itemName() +
                    QStringLiteral(" component is required for the minimal installation.<p>Are you sure you want "
                                   "to remove it?"),
                CheckYes | CheckNo, CheckNo) != CheckYes)
      break;
    item->setInstall(false, false);
    break;
  default:
    break;
  }
  update();
}

void InstallCustomSetupDialog::update()
{
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    update(tree_->topLevelItem(i));
  onSelection(tree_->currentItem());
}

void InstallCustomSetupDialog::update(QTreeWidgetItem *row)
{
  if (auto *custom = dynamic_cast<CustomItem *>(row))
    custom->update();
  for (int i = 0; i < row->childCount(); ++i)
    update(row->child(i));
}

InstallMaintenanceDialog::InstallMaintenanceDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Program Maintenance"),
                          QStringLiteral("Modify, repair or remove the program."), BackDisabled)
{
  auto *group = new QButtonGroup(this);
  const struct
  {
    int id;
    QString name;
    QString detail;
  } choices[] = {
      {4, QStringLiteral("Modify"),
       QStringLiteral("Change which program features are installed.<p>This option displays the Custom Selection "
                      "dialog in which you can change the way features are installed.")},
      {5, QStringLiteral("Repair"),
       QStringLiteral("Repair errors in the program.<p>This option fixes missing or corrupt files, shortcuts, and "
                      "registry entries.")},
      {6, QStringLiteral("Remove"), expandInstallMacros(QStringLiteral("Remove $(Product) from your computer."))},
  };
  for (const auto &choice : choices) {
    auto *row = new QHBoxLayout;
    auto *radio = new QRadioButton(choice.name, this);
    group->addButton(radio, choice.id);
    row->addWidget(radio);
    auto *picture = new QLabel(this);
    picture->setPixmap(installerMaintenancePixmap(choice.id));
    row->addWidget(picture);
    row->addStretch(1);
    pageLayout->addLayout(row);
    auto *detail = richLabel(choice.detail, this);
    detail->setContentsMargins(24, 0, 0, 6);
    pageLayout->addWidget(detail);
    if (application && int(application->mode()) == choice.id)
      radio->setChecked(true);
  }
  pageLayout->addStretch(1);
  connect(group, &QButtonGroup::idClicked, this, &InstallMaintenanceDialog::update);
}

void InstallMaintenanceDialog::update(int id)
{
  if (id >= 4 && id <= 6 && application())
    application()->setMode(InstallApplication::Mode(id));
}

InstallLicenseAgreementDialog::InstallLicenseAgreementDialog(InstallApplication *application,
                                                             const QString &agreement)
    : InstallWizardDialog(application, QStringLiteral("License Agreement"),
                          QStringLiteral("Please read the following License Agreement."), NextDisabled)
{
  pageLayout->setSpacing(4);
  pageLayout->addWidget(new QLabel(QStringLiteral("You must accept the License Agreement to continue."), this));
  auto *view = new QTextBrowser(this);
  view->setObjectName(QStringLiteral("agreement"));
  view->setHtml(agreement);
  view->setReadOnly(true);
  pageLayout->addWidget(view, 1);
  group_ = new QButtonGroup(this);
  auto *accept = new QRadioButton(QStringLiteral("I &accept the Agreement"), this);
  auto *refuse = new QRadioButton(QStringLiteral("I &do not accept the Agreement"), this);
  group_->addButton(accept, 1);
  group_->addButton(refuse, 0);
  auto *row = new QHBoxLayout;
  row->addWidget(accept);
  row->addWidget(refuse);
  row->addStretch(1);
  pageLayout->addLayout(row);
  connect(group_, &QButtonGroup::idClicked, this, &InstallLicenseAgreementDialog::buttonSelected);
}

void InstallLicenseAgreementDialog::buttonSelected(int id)
{
  if (flags() & NextDisabled)
    setFlags(flags() & ~NextDisabled);
  accepted_ = id != 0;
}

InstallHelpDialog::InstallHelpDialog(InstallApplication *application)
    : InstallWizardDialog(application, QStringLiteral("Help"), QString(), NextDisabled)
{
  auto *name = new QLabel(QStringLiteral("<b>ZephInstall</b>"), this);
  name->setAlignment(Qt::AlignCenter);
  pageLayout->addWidget(name);
  auto *picture = new QLabel(this);
  picture->setPixmap(installerDialogPixmap().scaled(50, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setFixedSize(50, 30);
  picture->setAlignment(Qt::AlignCenter);
  pageLayout->addWidget(picture, 0, Qt::AlignHCenter);
  auto *text = richLabel(
      expandInstallMacros(QStringLiteral("The installer will allow you to install, modify, repair or remove "
                                         "$(Product).")) +
          QStringLiteral("<p>Click Next to step through each installer stage, click Back to move to the previous "
                         "installer stage and click Cancel to terminate the installation."),
      this);
  text->setAlignment(Qt::AlignCenter);
  pageLayout->addWidget(text);
  pageLayout->addStretch(1);
}
