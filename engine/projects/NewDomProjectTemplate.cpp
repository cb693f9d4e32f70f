/*
 * Turns template elements into New Project entries and builds a project from one in two phases.
 * createProject walks the element's children with firstPass, which writes property values and
 * makes folders at once but only records files, dynamic folders with a choice and configurations.
 * finishProject then applies the wizard's answers, matched to those records by position, and runs
 * firstPass again on the children of each file it adds. Both phases share the recorded lists, so
 * finishProject needs a createProject and a setWizardChoices on the same entry before it.
 */
#include "NewDomProjectTemplate.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectTemplateFilter.h"
#include "ProjectTemplates.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"
#include "ProjectPropertyValue.h"
#include "SystemMacros.h"

#include "FileUtilities.h"
#include "XMLElement.h"

#include <QFile>

namespace {

// The configuration that values go to when their element names none.
const QString common = QStringLiteral("Common");

QString text(const XMLElement *element, const char *name)
{
  return ProjectTemplates::text(element, name);
}

bool isTag(const XMLElement *element, const char *tag)
{
  return ProjectTemplates::isTag(element, tag);
}

} // namespace

// Keeps element without owning it. createProject walks its children and finishProject reads them
// again through the recorded choices, so the element tree must live as long as the entry is used.
NewDomProjectTemplate::NewDomProjectTemplate(QObject *parent, ProjectTemplates *templates,
                                             XMLElement *element, const QString &packageName,
                                             const QString &cpuName,
                                             const QString &cpuManufacturer,
                                             const QString &boardName,
                                             const QString &boardManufacturer,
                                             const QString &projectType,
                                             const QString &description)
  : NewProjectTemplate(parent), templates_(templates), element_(element),
    packageName_(packageName)
{
  cpuName_ = cpuName;
  cpuManufacturer_ = cpuManufacturer;
  boardName_ = boardName;
  boardManufacturer_ = boardManufacturer;
  projectType_ = projectType;
  description_ = description;
  icon_ = QStringLiteral("template");
}

NewDomProjectTemplate::~NewDomProjectTemplate() = default;

QList<NewDomProjectTemplate *> NewDomProjectTemplate::entries(ProjectTemplates *templates,
                                                              const ProjectTemplateFilter *filter,
                                                              QObject *parent)
{
  QList<NewDomProjectTemplate *> made;
  if (!templates)
    return made;
  const ProjectTemplateNodeList &list = templates->templates();
  for (int i = 0; i < list.size(); ++i) {
    XMLElement *e = list.at(i)->element;
    const QString caption = text(e, "caption");
    const QString type = text(e, "type");
    const QString name = text(e, "name");
    const QString templateName = text(e, "template_name");
    // For "hidden" the presence of the attribute decides, whatever its value.
    if ((filter && filter->hideTemplate(name, type, templateName)) || e->hasAttribute("hidden"))
      continue;
    const QString description = text(e, "description");
    // The package name stands on the element around the template; it stays null when the parent is
    // not an XMLElement.
    auto *owner = dynamic_cast<XMLElement *>(e->parent);
    const QString package = owner ? text(owner, "package_name") : QString();
    if (!caption.isEmpty()) {
      // Only the number of non-empty pieces matters: "A;;B" makes two entries with the same texts,
      // ";" makes none. A template with a caption never reaches the processor columns below.
      for (int n = int(caption.split(QLatin1Char(';'), Qt::SkipEmptyParts).size()); n > 0; --n)
        made << new NewDomProjectTemplate(parent, templates, e, package, type,
                                          QStringLiteral("Generic"),
                                          QStringLiteral("(Standard Projects)"),
                                          QStringLiteral("Generic"), type, description);
      continue;
    }
    QString generic = text(e, "cpu_generic_name");
    QString cpu = text(e, "cpu_name");
    if (generic.isEmpty())
      generic = cpu;
    // cpu_name wins and cpu_generic_name stands in for it. A template with neither has nothing to
    // be listed under and is left out.
    if (cpu.isEmpty())
      cpu = generic;
    if (cpu.isEmpty())
      continue;
    const QString cpuManufacturer = text(e, "cpu_manufacturer");
    const QString board = text(e, "board_name");
    if (!board.isEmpty()) {
      QString boardManufacturer = text(e, "board_manufacturer");
      if (boardManufacturer.isEmpty())
        boardManufacturer = cpuManufacturer;
      made << new NewDomProjectTemplate(parent, templates, e, package, cpu, cpuManufacturer,
                                        board, boardManufacturer, type, description);
    } else {
      made << new NewDomProjectTemplate(parent, templates, e, package, cpu, cpuManufacturer,
                                        QStringLiteral("Generic ") + cpu, cpuManufacturer, type,
                                        description);
    }
  }
  return made;
}

// Constant, so it can be asked before createProject has filled the lists; settingsPageTitles may
// still answer an empty list afterwards.
bool NewDomProjectTemplate::hasSettingsPages() const
{
  return true;
}

QStringList NewDomProjectTemplate::settingsPageTitles() const
{
  QStringList titles;
  if (!propertiesToChoose_.isEmpty() || !groupsToChoose_.isEmpty())
    titles << QStringLiteral("Choose common project settings");
  if (!choices_.isEmpty())
    titles << QStringLiteral("Select files to add to project");
  if (!configurationEntries_.isEmpty())
    titles << QStringLiteral("Select configurations to add to project");
  return titles;
}

PropertyValueList *NewDomProjectTemplate::settingsValues() const
{
  ProjectSystem *system = ProjectSystem::instance();
  // Before a successful createProject there is no project to read values from, so the answer is
  // null then too.
  if (!system || !project_ || (propertiesToChoose_.isEmpty() && groupsToChoose_.isEmpty()))
    return nullptr;
  auto *values = new PropertyValueList;
  // A name without a property class is skipped, so the list can come back empty rather than null.
  for (const QString &name : propertiesToChoose_)
    if (const PropertyClass *c = system->propertyClass(name)) {
      auto *value = new ProjectPropertyValue(c, common, project_);
      // A refused value was not taken over by the list and has to be deleted here. The same holds
      // for the groups below.
      if (!values->appendUnique(value))
        delete value;
    }
  PropertyValueGroupFile *file = system->groupsFileOf(project_, common);
  for (const QString &name : groupsToChoose_)
    if (const PropertyValueGroupClass *group = file ? file->group(name) : nullptr) {
      auto *value = new PropertyValueGroupValue(group, project_, common);
      if (!values->appendUnique(value))
        delete value;
    }
  return values;
}

// Position i here is the position finishProject looks up in the wizard's configuration answers, so
// the order must stay that of configurationEntries_.
QStringList NewDomProjectTemplate::configurationNames() const
{
  QStringList names;
  for (const XMLElement *e : configurationEntries_)
    names << text(e, "name");
  return names;
}

ProjectElement *NewDomProjectTemplate::createProject(ProjectElement *solution,
                                                     const QString &name,
                                                     const QString &directory)
{
  // Drops what an earlier run on this entry recorded; otherwise finishProject would apply choices
  // that point into the previous project.
  propertiesToChoose_.clear();
  groupsToChoose_.clear();
  choices_.clear();
  createdFolders_.clear();
  configurationEntries_.clear();
  messages_.clear();
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !solution)
    return nullptr;
  // Both members must be set before firstPass, which reads solution_ for solution properties and
  // imports.
  solution_ = solution;
  project_ = system->newProject(solution, name, directory, projectType());
  firstPass(ProjectTemplates::firstChildElement(element_), project_);
  return project_;
}

// Handles first and its following siblings as content of node, descending into plain folders. It
// runs for the template's children in createProject and for the children of each added file in
// finishProject, so it may only append to the lists, never clear them.
void NewDomProjectTemplate::firstPass(XMLElement *first, ProjectElement *node)
{
  ProjectSystem &system = *ProjectSystem::instance();
  for (XMLElement *e = first; e; e = ProjectTemplates::nextSiblingElement(e)) {
    if (isTag(e, "folder")) {
      const QString name = text(e, "name");
      // A folder with "path" mirrors a directory. With "choose" as well it waits for the user's
      // answer, without it the folder is set up at once.
      if (e->hasAttribute("path") && e->hasAttribute("choose")) {
        choices_ << TemplateChoice{name, e, node, TemplateChoice::DynamicFolder};
      } else if (e->hasAttribute("path")) {
        ProjectElement *folder = system.findOrCreateFolder(node, name, text(e, "filter"));
        system.setDynamicFolder(folder, text(e, "path"), text(e, "filter"),
                                e->hasAttribute("recurse"), text(e, "exclude"));
      } else {
        ProjectElement *folder = system.findOrCreateFolder(node, name, text(e, "filter"));
        // The folder may have been found rather than made, hence the check for duplicates. An
        // outer folder enters the list before its inner ones, the order finishProject relies on:
        // for A holding B the list is A, B and removal goes B, A.
        if (!createdFolders_.contains(folder))
          createdFolders_ << folder;
        firstPass(ProjectTemplates::firstChildElement(e), folder);
      }
    } else if (isTag(e, "file")) {
      QString name = text(e, "name");
      // File names are expanded unless "expand" says no, while property values below are expanded
      // only when it says yes.
      if (text(e, "expand").toLower() != QLatin1String("no"))
        name = system.expandMacros(node, name, common);
      // With "source" the file is copied into the project later; without it the project merely
      // refers to the named file.
      choices_ << TemplateChoice{name, e, node,
                                 e->hasAttribute("source") ? int(TemplateChoice::ProjectFile)
                                                           : int(TemplateChoice::Link)};
    } else if (isTag(e, "property") || isTag(e, "solutionproperty")) {
      const QString name = text(e, "name");
      if (name.isEmpty())
        continue;
      ProjectElement *target = isTag(e, "solutionproperty") ? solution_ : node;
      QString configuration = text(e, "configuration");
      if (configuration.isEmpty())
        configuration = common;
      QString value = text(e, "value");
      if (text(e, "expand").toLower() == QLatin1String("yes"))
        value = system.expandMacros(target, value, common);
      // Tested after expansion, so a value whose macros expand to nothing counts as empty too. An
      // empty value is not written, but the property is offered to the user even without "choose".
      if (!value.isEmpty()) {
        system.setLocalValue(target, name, configuration, value);
        if (e->hasAttribute("choose"))
          propertiesToChoose_ << name;
      } else {
        propertiesToChoose_ << name;
      }
    } else if (isTag(e, "propertygroup")) {
      QString configuration = text(e, "configuration");
      if (configuration.isEmpty())
        configuration = common;
      const QString name = text(e, "name");
      PropertyValueGroupFile *file = system.groupsFileOf(node, configuration);
      const PropertyValueGroupClass *group = file ? file->group(name) : nullptr;
      // The group is looked up in the groups file for this node and configuration; an unknown name
      // is passed over without a message.
      if (!group)
        continue;
      const QString value = text(e, "value");
      if (!value.isEmpty()) {
        system.setPropertyGroupValue(node, configuration, group, value);
        if (e->hasAttribute("choose"))
          groupsToChoose_ << name;
      } else {
        // Unlike a property, a group without a value gets its default written first, so the
        // settings page starts from it.
        if (!group->defaultValue().isEmpty())
          system.setPropertyGroupValue(node, configuration, group, group->defaultValue());
        groupsToChoose_ << name;
      }
    } else if (isTag(e, "configuration")) {
      configurationEntries_ << e;
    } else if (isTag(e, "import")) {
      // Imports go to the solution, however deep in folders the element stands.
      system.linkSolution(solution_, text(e, "name"), nullptr, nullptr);
    }
  }
}

// Reads the whole source before it opens the target, so an unreadable source leaves an existing
// target as it was. On failure the reason goes to messages_ and the caller carries on with the
// other files.
bool NewDomProjectTemplate::copyFile(const QString &source, const QString &target)
{
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    messages_ << QStringLiteral("Cannot copy %1 to %2: %1 cannot be read (%3)")
                     .arg(source, target, in.errorString());
    return false;
  }
  const QByteArray bytes = in.readAll();
  QFile out(target);
  // The flush is part of the test because write may only fill a buffer; a full disk can show up as
  // late as that.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
    messages_ << QStringLiteral("Cannot copy %1 to %2: %2 cannot be written (%3)")
                     .arg(source, target, out.errorString());
    return false;
  }
  return true;
}

// Works through configurations, then files, then leftover folders. The answers are found by index,
// so both lists must still be in the order the wizard showed.
void NewDomProjectTemplate::finishProject(ProjectElement *solution, ProjectElement *project,
                                          bool *importAllFiles)
{
  ProjectSystem &system = *ProjectSystem::instance();
  for (int i = 0; i < configurationEntries_.size(); ++i) {
    XMLElement *e = configurationEntries_[i];
    const QString name = text(e, "name");
    if (TemplateWizardChoices::checked(wizardChoices_.configurations, i)) {
      // The inheriting variant is tried only when applyConfiguration answers false and the element
      // lists configurations to inherit from.
      if (templates_ && !templates_->applyConfiguration(solution, project, name) &&
          e->hasAttribute("inherited_configurations"))
        templates_->applyInheritingConfiguration(solution, project, name,
                                                 text(e, "inherited_configurations"));
    } else {
      // Declining a configuration takes it out of the project rather than merely not adding it.
      system.removeConfigurationEverywhere(project, name);
    }
  }
  for (int i = 0; i < choices_.size(); ++i) {
    if (!TemplateWizardChoices::checked(wizardChoices_.files, i))
      continue;
    // This reference into choices_ holds only until firstPass below, which may append and move the
    // list's storage; e is copied out for that reason.
    const TemplateChoice &choice = choices_[i];
    XMLElement *e = choice.element;
    if (choice.kind == TemplateChoice::DynamicFolder) {
      ProjectElement *folder = system.findOrCreateFolder(choice.parent, choice.name, QString());
      system.setDynamicFolder(folder, text(e, "path"), text(e, "filter"),
                              e->hasAttribute("recurse"), text(e, "exclude"));
      continue;
    }
    // The folder that receives a file stays, and so do the folders around it.
    for (ProjectElement *at = choice.parent; at; at = ProjectSystem::parent(at))
      createdFolders_.removeAll(at);
    // The node is added before the copy because the target path is worked out from the node. When
    // the copy fails the node stays in the project and messages_ tells why.
    ProjectElement *file = system.addFile(choice.parent, choice.name);
    if (choice.kind == TemplateChoice::ProjectFile) {
      const QString target = system.absoluteFilePath(file, common);
      // Opening a file for writing does not make directories, so they have to exist before
      // copyFile.
      createParentDirectories(target);
      SystemMacros *macros = SystemMacros::instance();
      QString source = system.upgradeValue(text(e, "source"));
      if (macros)
        source = macros->expandMacros(SystemMacros::MacroMap(), source, false, true);
      // Opened only after a successful copy, and only when an opener has been set.
      if (copyFile(source, target) && text(e, "action") == QLatin1String("open") && opener_)
        opener_(target);
    }
    // Properties inside the file element land on the new file. Nested files are appended to
    // choices_, and this loop reaches them because it reads size() afresh on each round.
    firstPass(ProjectTemplates::firstChildElement(e), file);
  }
  // Inner folders first: an outer one destroys what it still holds.
  for (int i = int(createdFolders_.size()) - 1; i >= 0; --i)
    system.removeNode(createdFolders_[i], true);
  createdFolders_.clear();
  // Comes after the last node was added or removed above, so both calls see the final tree.
  system.postLoad(solution);
  ProjectSystem::rebuildInheritedConfigurations(solution);
  // The caller may pass null. Without any recorded choice the answer is false, whatever the wizard
  // says.
  if (importAllFiles)
    *importAllFiles = !choices_.isEmpty() && wizardChoices_.importAllFiles;
}
