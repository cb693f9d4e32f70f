#include "NewProjectDialog.h"

#include "CompanyLogoListViewItem.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileSelectorComboBox.h"
#include "NewDomProjectTemplate.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectTemplates.h"
#include "ProjectWindow.h"
#include "PropertiesChooserDialog.h"
#include "PropertyValueList.h"
#include "SearchBox.h"
#include "SystemMacros.h"
#include "TemplateChoice.h"
#include "TemplateWizardChoices.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

int typeSortGroup(const QString &type)
{
  static const char *const types[] = {"Executable", "Externally Built Executable", "Library", "Object file",
                                      "Staging", "Combining"};
  for (int i = 0; i < 6; ++i)
    if (type == QLatin1String(types[i]))
      return i;
  return 0;
}

QString boardText(const QString &board)
{
  QString text = board;
  return text.replace(QLatin1String("_EK"), QLatin1String("-EK"));
}

// A page of the template's choices: the label naming the list, the list
// with its columns; the caller adds what goes below.
QWidget *choicePage(const QString &label, const QStringList &columns, TolmListView *&list, QVBoxLayout *&layout)
{
  auto *page = new QWidget;
  layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  auto *text = new QLabel(label, page);
  list = new TolmListView(page);
  list->setColumnCount(int(columns.size()));
  list->setHeaderLabels(columns);
  list->setSortingEnabled(false);
  text->setBuddy(list);
  layout->addWidget(text);
  layout->addWidget(list, 1);
  return page;
}

// A checked row the user clears to leave its choice out.
QTreeWidgetItem *checkedRow(QTreeWidgetItem *parent, const QStringList &texts)
{
  auto *row = new QTreeWidgetItem(parent, texts);
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Checked);
  return row;
}

} // namespace

NewProjectDialog::NewProjectDialog(QWidget *parent, ProjectElement *solution, int mode)
  : TolmWizard(parent, QStringLiteral("NewProjectDialog"), true, QStringLiteral("New Project Dialog"), QSize(850, 600)),
    solution_(solution)
{
  if (mode < 0)
    mode = solution ? AddToSolution : NewSolution;
  askWhere_ = mode == AskWhere;
  newSolution_ = mode == NewSolution || !solution;
  setWindowTitle(QStringLiteral("New Project"));
  ProjectSystem *system = ProjectSystem::instance();
  QString searchList = system ? system->projectTemplatesPath() : QString();
  if (searchList.isEmpty())
    searchList = SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(),
                                                        QString::fromLatin1(ProjectTemplates::defaultSearchList),
                                                        false, true);
  templates_ = std::make_unique<ProjectTemplates>(searchList);
  entries_ = NewDomProjectTemplate::entries(templates_.get(), nullptr, this);

  templatePage_ = new QWidget;
  auto *layout = new QVBoxLayout(templatePage_);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  // The hint about packages, behind an information sign.
  auto *hintRow = new QHBoxLayout;
  hintRow->setSpacing(4);
  auto *hintIcon = new QLabel(templatePage_);
  hintIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  auto *hint = new QLabel(
      QStringLiteral(" Don't see your device or board?  Use Tools > Package Manager to install packages."),
      templatePage_);
  hintRow->addWidget(hintIcon);
  hintRow->addWidget(hint, 1);
  layout->addLayout(hintRow);
  templateList_ = new TolmListView(templatePage_, QStringLiteral("new-project-listview"));
  templateList_->setColumnCount(3);
  templateList_->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Manufacturer"),
                                  QStringLiteral("Board")});
  templateList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  templateList_->header()->setStretchLastSection(false);
  templateList_->setColumnWidth(1, 150);
  templateList_->setColumnWidth(2, 170);
  templateList_->setSorting(0, true);
  layout->addWidget(templateList_, 1);
  auto *grid = new QGridLayout;
  auto *nameLabel = new QLabel(QStringLiteral("&Name:  "), templatePage_);
  nameEdit_ = new TolmLineEdit(templatePage_, QStringLiteral("new-project-name:flat"));
  nameEdit_->setPlaceholderText(QStringLiteral("Enter Project Name"));
  nameLabel->setBuddy(nameEdit_);
  auto *locationLabel = new QLabel(QStringLiteral("&Location:  "), templatePage_);
  locationBox_ = new FileSelectorComboBox(FileSelectorComboBox::Directories, templatePage_,
                                          QStringLiteral("new-project-location:flat"));
  locationBox_->lineEdit()->setPlaceholderText(QStringLiteral("Enter Project Location"));
  locationLabel->setBuddy(locationBox_->lineEdit());
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(nameEdit_, 0, 1);
  grid->addWidget(locationLabel, 1, 0);
  grid->addWidget(locationBox_, 1, 1);
  layout->addLayout(grid);
  addPage(templatePage_, QStringLiteral("Select new project template"));

  searchBox_ = new SearchBox(this, QStringLiteral("new-project-search-box"));
  searchBox_->setFixedWidth(220);
  searchBox_->setPlaceholderText(QStringLiteral("Search Projects"));
  searchBox_->setListView(templateList_);
  titleRow()->addWidget(searchBox_);

  QVBoxLayout *filesLayout = nullptr, *configurationsLayout = nullptr;
  filesPage_ = choicePage(QStringLiteral("&Files:"), {QStringLiteral("File name"), QStringLiteral("Path")}, filesList_,
                          filesLayout);
  importAllFilesBox_ = new QCheckBox(QStringLiteral("&Import all files and package files"), filesPage_);
  filesLayout->addWidget(importAllFilesBox_);
  configurationsPage_ = choicePage(QStringLiteral("&Configurations:"), {QStringLiteral("Configuration Name")},
                                   configurationsList_, configurationsLayout);
  configurationsList_->setRootIsDecorated(false);
  propertiesPage_ = new QWidget;
  propertiesPage_->setMinimumSize(500, 300);
  auto *propertiesLayout = new QVBoxLayout(propertiesPage_);
  propertiesLayout->setContentsMargins(10, 10, 10, 10);
  addPage(propertiesPage_, QStringLiteral("Choose common project settings"));
  setAppropriate(propertiesPage_, false);
  addPage(filesPage_, QStringLiteral("Select files to add to project"));
  addPage(configurationsPage_, QStringLiteral("Select configurations to add to project"));
  setBackEnabled(templatePage_, false);

  connect(templateList_, &QTreeWidget::currentItemChanged, this, &NewProjectDialog::projectCurrentChanged);
  templateList_->header()->setSectionsClickable(true);
  connect(templateList_->header(), &QHeaderView::sectionClicked, this, &NewProjectDialog::projectHeaderClicked);
  connect(searchBox_->lineEdit(), &QLineEdit::textChanged, this, &NewProjectDialog::refresh);
  connect(nameEdit_, &QLineEdit::textEdited, this, [this] {
    nameEdited_ = true;
    projectCurrentChanged();
  });
  connect(locationBox_->lineEdit(), &QLineEdit::textEdited, this, [this] { locationEdited_ = true; });
  if (askWhere_) {
    wherePage_ = new QWidget;
    auto *where = new QVBoxLayout(wherePage_);
    where->setContentsMargins(20, 20, 20, 20);
    where->setSpacing(20);
    auto *question = new QLabel(QStringLiteral("Where do you want to create the new project?"), wherePage_);
    QFont larger = question->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    question->setFont(larger);
    where->addWidget(question);
    const auto whereButton = [this, where](const QString &text) {
      auto *button = new QToolButton(wherePage_);
      button->setText(text);
      button->setAutoRaise(true);
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      button->setFixedHeight(50);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      where->addWidget(button);
      return button;
    };
    newSolutionButton_ = whereButton(QStringLiteral("&Create the project in a new solution"));
    addToSolutionButton_ = whereButton(QStringLiteral("&Add the project to the current solution"));
    addToSolutionButton_->setEnabled(solution_ != nullptr);
    where->addStretch(1);
    insertPage(wherePage_, QStringLiteral("Create new project"), 0);
    // The two buttons move on; the wizard's own buttons do nothing here.
    setBackEnabled(wherePage_, false);
    setNextEnabled(wherePage_, false);
    setFinishEnabled(wherePage_, false);
    setBackEnabled(templatePage_, true);
    connect(newSolutionButton_, &QAbstractButton::clicked, this, &NewProjectDialog::newSolutionButtonClicked);
    connect(addToSolutionButton_, &QAbstractButton::clicked, this, &NewProjectDialog::addToSolutionButtonClicked);
  }
  refresh();
  showPage(askWhere_ ? wherePage_ : templatePage_);
}

void NewProjectDialog::newSolutionButtonClicked()
{
  newSolution_ = true;
  setBackEnabled(templatePage_, false);
  next();
}

void NewProjectDialog::addToSolutionButtonClicked()
{
  // The loaded solution, as long as one is.
  ProjectSystem *system = ProjectSystem::instance();
  solution_ = system && system->hasSolution() ? system->solution() : nullptr;
  newSolution_ = solution_ == nullptr;
  setBackEnabled(templatePage_, true);
  if (!nameEdited_)
    projectCurrentChanged();
  next();
}

void NewProjectDialog::proposeLocation()
{
  // A location the user typed (or one given by a caller) stays.
  if (locationEdited_ || !newSolution_ ||
      (!locationBox_->text().isEmpty() && locationBox_->text() != proposedLocation_))
    return;
  // The directory setting may end in a separator: one between it and the name.
  proposedLocation_ = QDir::cleanPath(defaultDirectory() + QLatin1Char('/') + nameEdit_->text().trimmed());
  locationBox_->setText(proposedLocation_);
}

NewProjectDialog::~NewProjectDialog()
{
  // The list is destroyed after this part of the dialog: no more news from it.
  templateList_->blockSignals(true);
  disconnect(templateList_, nullptr, this, nullptr);
  // The grid goes before the values it shows.
  delete propertiesChooser_;
}

QString NewProjectDialog::defaultDirectory() const
{
  ProjectSystem *system = ProjectSystem::instance();
  if (solution_ && system)
    return QFileInfo(system->path(solution_, QStringLiteral("Common")).absFilePath()).path();
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *dir = settings ? settings->solutionDirectory() : nullptr;
  const QString text = dir ? dir->propertyValue() : QString();
  return text.isEmpty() ? QDir::homePath() : text;
}

void NewProjectDialog::refresh()
{
  const QString search = searchBox_->text().trimmed().toLower();
  itemTemplates_.clear();
  templateList_->clear();
  QMap<QString, CompanyLogoListViewItem *> groups;
  const auto addRow = [&](NewDomProjectTemplate *entry, const QString &key) {
    CompanyLogoListViewItem *group = groups.value(key);
    if (!group) {
      group = new CompanyLogoListViewItem(templateList_, key);
      group->setSortGroup(key == QLatin1String("Generic") ? -2 : key == QLatin1String("Tarvik Associates") ? -1 : 0);
      group->setFirstColumnSpanned(true);
      groups.insert(key, group);
    }
    auto *row = new TolmListViewItem(group, QStringList{entry->description(), entry->boardManufacturer(),
                                                       boardText(entry->boardName())});
    row->setSortGroup(typeSortGroup(entry->projectType()));
    bool visible = search.isEmpty();
    for (int c = 0; c < 3 && !visible; ++c)
      visible = row->text(c).toLower().contains(search);
    row->setHidden(!visible);
    itemTemplates_.insert(row, entry);
  };
  for (NewDomProjectTemplate *entry : entries_) {
    // Grouped by board maker, processor maker or board (the header clicked).
    const QString key = grouping_ == 1   ? entry->cpuManufacturer()
                        : grouping_ == 2 ? boardText(entry->boardName())
                                         : entry->boardManufacturer();
    addRow(entry, key);
    // By board maker a board with another maker's processor is under both.
    if (grouping_ == 0 && entry->cpuManufacturer() != entry->boardManufacturer())
      addRow(entry, entry->cpuManufacturer());
  }
  for (CompanyLogoListViewItem *group : groups) {
    bool any = false;
    for (int i = 0; i < group->childCount(); ++i)
      any = any || !group->child(i)->isHidden();
    group->setHidden(!any);
  }
  // The first group shown, in the list's order, has no separator above it.
  bool first = true;
  for (int i = 0; i < templateList_->topLevelItemCount(); ++i)
    if (auto *group = dynamic_cast<CompanyLogoListViewItem *>(templateList_->topLevelItem(i))) {
      group->setFirstVisible(first && !group->isHidden());
      first = first && group->isHidden();
    }
  templateList_->setEmptyText(entries_.isEmpty() ? QStringLiteral("No packages installed")
                                                 : QStringLiteral("No matches"));
  projectCurrentChanged();
}

void NewProjectDialog::projectHeaderClicked(int column)
{
  grouping_ = column;
  templateList_->setSorting(0, true);
  refresh();
}

NewDomProjectTemplate *NewProjectDialog::currentTemplate() const
{
  return itemTemplates_.value(templateList_->currentItem());
}

bool NewProjectDialog::selectTemplate(const QString &description)
{
  for (auto it = itemTemplates_.cbegin(); it != itemTemplates_.cend(); ++it)
    if (it.value()->description() == description) {
      templateList_->setCurrentItem(it.key());
      return true;
    }
  return false;
}

void NewProjectDialog::projectCurrentChanged()
{
  NewDomProjectTemplate *entry = currentTemplate();
  if (entry && !nameEdited_) {
    const QSignalBlocker blocker(nameEdit_);
    QString stem = entry->projectType();
    stem.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('+'), QLatin1Char('p'));
    int n = 1;
    while (solution_ && ProjectSystem::findProject(solution_, QStringLiteral("%1_%2").arg(stem).arg(n)))
      ++n;
    nameEdit_->setText(QStringLiteral("%1_%2").arg(stem).arg(n));
  }
  proposeLocation();
  setNextEnabled(templatePage_, entry != nullptr);
  setFinishEnabled(templatePage_, false);
}

bool NewProjectDialog::validateTemplatePage()
{
  ProjectSystem *system = ProjectSystem::instance();
  const QString name = nameEdit_->text().trimmed();
  if (name.isEmpty()) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmNameShort()), QString(),
                        QStringLiteral("Please enter a name for the project"),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  NewDomProjectTemplate *entry = currentTemplate();
  if (!entry || !system)
    return false;
  const QString location =
      QDir::cleanPath(SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(), locationBox_->text()));
  if (!solution_) {
    // The new solution is made in the loaded one's place; that one is set
    // aside as it is, and only closed when the wizard finishes (Back and
    // Cancel bring it back).
    if (system->hasSolution())
      system->parkSolution();
    solution_ = system->newSolution(name, location);
    newSolution_ = true;
  }
  if (ProjectSystem::findProject(solution_, name)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmNameShort()), QString(),
                        QStringLiteral("PLease select another project name as '%1' already exists in the solution")
                            .arg(name),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  QDir().mkpath(location);
  createdProject_ = entry->createProject(solution_, name, location);
  if (!createdProject_)
    return false;
  filesList_->clear();
  choiceItems_.clear();
  // A group per kind, made when its first choice comes.
  QTreeWidgetItem *groups[3] = {nullptr, nullptr, nullptr};
  static const char *const groupNames[3] = {"Project files", "Links to system files", "Dynamic folders"};
  for (const TemplateChoice &choice : entry->choices()) {
    const int kind = qBound(0, choice.kind, 2);
    if (!groups[kind]) {
      groups[kind] = new QTreeWidgetItem(filesList_, QStringList{QString::fromLatin1(groupNames[kind])});
      groups[kind]->setExpanded(true);
    }
    const QString name =
        kind == TemplateChoice::DynamicFolder ? choice.name : choice.name.section(QLatin1Char('/'), -1);
    choiceItems_ << checkedRow(groups[kind], {name, QLatin1Char(' ') + QDir::cleanPath(choice.name)});
  }
  // The names whole, with a little room before the paths.
  filesList_->resizeColumnToContents(0);
  filesList_->setColumnWidth(0, filesList_->columnWidth(0) + 20);
  importAllFilesBox_->setChecked(false);
  // The settings the template leaves to the user, edited straight into the
  // new project's "Common" configuration.
  delete propertiesChooser_;
  propertiesChooser_ = nullptr;
  propertyValues_.reset(entry->settingsValues());
  if (propertyValues_) {
    propertiesChooser_ = new PropertiesChooserDialog(propertiesPage_, propertyValues_.get());
    propertiesPage_->layout()->addWidget(propertiesChooser_);
  }
  setAppropriate(propertiesPage_, propertyValues_ != nullptr);
  setBackEnabled(propertiesPage_, true);
  setFinishEnabled(propertiesPage_, true);
  configurationsList_->clear();
  for (const QString &configuration : entry->configurationNames())
    checkedRow(configurationsList_->invisibleRootItem(), {configuration});
  setBackEnabled(filesPage_, true);
  setFinishEnabled(filesPage_, true);
  setFinishEnabled(configurationsPage_, true);
  setNextEnabled(configurationsPage_, false);
  return true;
}

void NewProjectDialog::dropCreated()
{
  // The settings page shows values of the project about to go.
  delete propertiesChooser_;
  propertiesChooser_ = nullptr;
  propertyValues_.reset();
  setAppropriate(propertiesPage_, false);
  ProjectSystem *system = ProjectSystem::instance();
  if (createdProject_ && system) {
    system->removeNode(createdProject_, true);
    createdProject_ = nullptr;
  }
  if (newSolution_ && solution_ && system && system->solution() == solution_) {
    system->closeSolution();
    solution_ = nullptr;
  }
  // The solution loaded before the wizard made its own is the loaded one
  // again, unsaved changes and all.
  if (system && system->hasParkedSolution() && !system->hasSolution())
    system->restoreParkedSolution();
}

bool NewProjectDialog::closeParkedSolution()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !system->hasParkedSolution())
    return true;
  // The solution loaded before comes to the front to be closed as any
  // solution is, with its questions; a refusal keeps it.
  system->swapParkedSolution();
  const bool closed = closeGuard_ ? closeGuard_() : true;
  if (!closed) {
    system->swapParkedSolution();
    return false;
  }
  if (system->hasSolution() && system->solution() != solution_) {
    if (ProjectWindow *explorer = ProjectWindow::instance())
      explorer->closeSolution();
    else
      system->closeSolution();
  }
  system->restoreParkedSolution();
  return true;
}

void NewProjectDialog::showPage(QWidget *page)
{
  TolmWizard::showPage(page);
  if (searchBox_) {
    searchBox_->setVisible(page == templatePage_);
    // What the user types on the template page searches the templates: with
    // the focus left on a button, a blank typed in a search would press it.
    if (page == templatePage_)
      searchBox_->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

void NewProjectDialog::next()
{
  if (wherePage_ && currentPage() == wherePage_ && newSolution_) {
    // A new solution takes the place of the loaded one once the wizard
    // finishes; until then the loaded one stays (accept closes it).
    solution_ = nullptr;
    createdProject_ = nullptr;
    projectCurrentChanged();
  }
  if (currentPage() == templatePage_ && !validateTemplatePage())
    return;
  TolmWizard::next();
}

void NewProjectDialog::back()
{
  TolmWizard::back();
  if (currentPage() == templatePage_) {
    dropCreated();
    proposeLocation();
  }
}

void NewProjectDialog::reject()
{
  dropCreated();
  TolmWizard::reject();
}

void NewProjectDialog::accept()
{
  if (currentPage() == templatePage_ && !validateTemplatePage())
    return;
  NewDomProjectTemplate *entry = currentTemplate();
  ProjectSystem *system = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!entry || !createdProject_ || !system)
    return;
  // The solution the new one replaces is closed first: refused, nothing is
  // made and the wizard ends as cancelled.
  if (!closeParkedSolution()) {
    reject();
    return;
  }
  TemplateWizardChoices choices;
  for (const QTreeWidgetItem *row : std::as_const(choiceItems_))
    choices.files << (row->checkState(0) == Qt::Checked);
  for (int i = 0; i < configurationsList_->topLevelItemCount(); ++i)
    choices.configurations << (configurationsList_->topLevelItem(i)->checkState(0) == Qt::Checked);
  choices.importAllFiles = importAllFilesBox_->isChecked();
  entry->setWizardChoices(choices);
  bool importAll = false;
  entry->finishProject(solution_, createdProject_, &importAll);
  // Files the project refers to in the installation or elsewhere become
  // copies in the project's directory.
  if (importAll && explorer)
    explorer->importProjectFiles(createdProject_, true);
  // Every chosen configuration is one of the solution's.
  for (int i = 0; i < configurationsList_->topLevelItemCount(); ++i)
    if (configurationsList_->topLevelItem(i)->checkState(0) == Qt::Checked)
      ProjectTemplates::configurationOf(*system, solution_, configurationsList_->topLevelItem(i)->text(0));
  solutionFile_ = system->path(solution_, QStringLiteral("Common")).absFilePath();
  const QString projectName = ProjectSystem::nodeName(createdProject_);
  ProjectSystem::setAttribute(solution_, QStringLiteral("target"), QString::number(ProjectSystem::targetFamily));
  const bool written = system->writeSolution(solution_);
  if (!written) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmNameShort()), QString(),
                        QStringLiteral("The solution file '%1' could not be written.").arg(solutionFile_),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return;
  }
  // The written file is opened as every solution is, so the explorer shows
  // what was saved.
  createdProject_ = nullptr;
  solution_ = nullptr;
  if (explorer) {
    QString path = solutionFile_;
    if (explorer->openSolutionFile(path)) {
      explorer->setActiveProjectByName(projectName);
      explorer->collapseToFolders();
    }
  }
  TolmWizard::accept();
}
