/*
 * Runs an import from the choice of reader by file extension to the written solution, and supplies
 * the readers with XML access, template handling and a report. A reader creates the solution and
 * calls instantiateDeviceTemplate for a project, which expands a template, copies its sources and
 * lets the user choose values. Template and values can be remembered for the later projects of the
 * same import. Files that came from a template are tracked, so that dropTemplateFilesReplacedBy
 * can remove those the imported project brings itself. finishSolution ends each completed or
 * declined import.
 */
#include "ProjectImport.h"

#include "EWARMProjectImport.h"
#include "HException.h"
#include "ImportProjectProperties.h"
#include "ProjectElement.h"
#include "ProjectImportInterface.h"
#include "ProjectSystem.h"
#include "ProjectTemplates.h"
#include "PropertyClass.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "StandardProjectSystem.h"
#include "SystemMacros.h"
#include "UVisionProjectImport.h"
#include "XMLElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString common = QStringLiteral("Common");

// Matches capital letters anywhere in the name, so a template called "CALIBRATE" would be left out
// because of its "LIB".
bool excludedTemplateName(const QString &name)
{
  for (const char *word : {"CTL", "EXT", "ASM", "LIB"})
    if (name.contains(QLatin1String(word)))
      return true;
  return false;
}

QString text(const XMLElement *element, const char *name)
{
  return ProjectTemplates::text(element, name);
}

// The text with the global and system macros expanded.
QString expandGlobal(const QString &text)
{
  // Text without a dollar sign is returned as it is, and so is all text while no macro instance
  // exists.
  SystemMacros *macros = SystemMacros::instance();
  if (!macros || !text.contains(QLatin1Char('$')))
    return text;
  return macros->expandMacros(SystemMacros::MacroMap(), text, true, true);
}

} // namespace

ProjectImport::ProjectImport(ProjectSystem &system, ProjectImportInterface *ui)
  : system_(system), ui_(ui)
{
}

ProjectImport::~ProjectImport() = default;

// The suffix starts at the first dot of the file name: "app.ewp" gives "ewp", but "app.test.ewp"
// gives "test.ewp", which canImport does not accept.
QString ProjectImport::completeExtension(const QString &path)
{
  return QFileInfo(path).completeSuffix();
}

bool ProjectImport::canImport(const QString &path)
{
  static const QStringList known = {"uvmpw", "uvproj", "uvprojx", "ewp", "eww"};
  return known.contains(completeExtension(path));
}

QString ProjectImport::dialogCaption()
{
  return QStringLiteral("Open uVision/EWARM Project");
}

QString ProjectImport::dialogFilter()
{
  return QStringLiteral("uVision/EWARM Project Files (*.uvproj *.uvprojx *.uvmpw *.ewp *.eww)");
}

ProjectTemplates &ProjectImport::templates()
{
  // The templates are loaded on first use and the same object serves later imports, so a changed
  // templates path has no effect once it exists.
  if (!templates_)
    templates_.reset(new ProjectTemplates(system_.projectTemplatesPath()));
  return *templates_;
}

// The remembered project is a pointer into the solution being built, so it must not be used after
// finishSolution has closed that solution.
void ProjectImport::clearMemory()
{
  rememberedTemplate_.clear();
  rememberedProject_ = nullptr;
}

QString ProjectImport::importFile(const QString &path)
{
  // State is reset at the start as well as at the end, because an exception from a reader skips
  // the clearMemory call below. The tracked template files are node pointers of the previous
  // solution and have to go too.
  clearMemory();
  report_.clear();
  noted_.clear();
  templateFiles_.clear();
  templateCopies_.clear();
  const QString extension = completeExtension(path);
  // Stays null for an extension that none of the branches below handles.
  QString solution;
  if (extension == QLatin1String("uvmpw"))
    solution = UVisionProjectImport(*this).importWorkspace(path);
  else if (extension == QLatin1String("uvproj") || extension == QLatin1String("uvprojx"))
    solution = UVisionProjectImport(*this).importProject(path);
  else if (extension == QLatin1String("ewp"))
    solution = EWARMProjectImport(*this).importProject(path);
  else if (extension == QLatin1String("eww"))
    solution = EWARMProjectImport(*this).importWorkspace(path);
  clearMemory();
  return solution;
}

void ProjectImport::note(const QString &file, const QDomNode &node, const QString &what)
{
  // Gives entries such as "app.ewp:12: group/excluded not imported", with the line where the node
  // stands in the XML.
  report_ << QStringLiteral("%1:%2: %3").arg(file).arg(node.lineNumber()).arg(what);
}

// Reports the children of an element that the caller does not name as known. It looks at direct
// children, so readers call it again for each level they descend to.
void ProjectImport::noteUnread(const QString &file, const QDomElement &element,
                               const QStringList &known)
{
  for (QDomElement child = element.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (known.contains(child.tagName()))
      continue;
    // An element with neither text nor child elements carries nothing to lose and is not reported.
    if (child.text().trimmed().isEmpty() && child.firstChildElement().isNull())
      continue;
    // The key holds file, parent tag and child tag, so a tag repeated in hundreds of file entries
    // is reported once, at its first occurrence.
    const QString key = file + QLatin1Char('\n') + element.tagName() + QLatin1Char('/') + child.tagName();
    if (noted_.contains(key))
      continue;
    noted_.insert(key);
    note(file, child, QStringLiteral("%1/%2 not imported").arg(element.tagName(), child.tagName()));
  }
}

// ---- XML helpers ----

QDomDocument ProjectImport::readXMLDocument(const QString &path)
{
  // Opening and parsing failures both throw, so a caller that gets a document back can go on
  // without checking it.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for reading"));
  QDomDocument document;
  QString message;
  int line = 0;
  int column = 0;
  if (!document.setContent(&file, &message, &line, &column))
    throw HException(message + QStringLiteral(" line: ") + QString::number(line) +
                     QStringLiteral(" column: ") + QString::number(column));
  return document;
}

QDomElement ProjectImport::childElement(const QDomNode &node, const QString &tag)
{
  return node.firstChildElement(tag);
}

// A missing child gives a null element whose text is empty, so callers cannot tell it from a child
// without text.
QString ProjectImport::childText(const QDomNode &node, const QString &tag)
{
  return childElement(node, tag).text();
}

QList<QDomElement> ProjectImport::childElements(const QDomNode &node, const QString &tag)
{
  QList<QDomElement> list;
  for (QDomElement e = node.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
    list << e;
  return list;
}

// Finds matches at any depth in document order, unlike childElements. A node that is not an
// element, such as the document itself, yields an empty list.
QList<QDomElement> ProjectImport::descendantElements(const QDomNode &node, const QString &tag)
{
  QList<QDomElement> list;
  const QDomNodeList found = node.toElement().elementsByTagName(tag);
  for (int i = 0; i < found.size(); ++i)
    list << found.at(i).toElement();
  return list;
}

// Reads the first option of that name and ignores later ones. Empty states are dropped, so an
// empty result means a missing option or one without content.
QStringList ProjectImport::optionStates(const QDomElement &element, const QString &optionName)
{
  QStringList states;
  for (const QDomElement &option : childElements(element, QStringLiteral("option"))) {
    if (childText(option, QStringLiteral("name")) != optionName)
      continue;
    for (const QDomElement &state : childElements(option, QStringLiteral("state")))
      if (!state.text().isEmpty())
        states << state.text();
    break;
  }
  return states;
}

// One trailing slash is removed, so "inc\sub\" becomes "inc/sub". This lets callers add their own
// separator.
QString ProjectImport::normalisePath(const QString &text)
{
  QString path = text;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.endsWith(QLatin1Char('/')))
    path.chop(1);
  return path;
}

QString ProjectImport::simplified(const QString &text)
{
  return text.simplified();
}

// Other names map to Common, so "Flash" and "RAM" share one set of imported values.
QString ProjectImport::settingsConfiguration(const QString &name)
{
  if (name == QLatin1String("Common") || name == QLatin1String("Debug") ||
      name == QLatin1String("Release"))
    return name;
  return common;
}

// ---- Templates ----

bool ProjectImport::instantiateDeviceTemplate(const QString &device, ProjectElement *solution,
                                              ProjectElement *project,
                                              const QString &configurations)
{
  // A template qualifies when the "Target" group in its property groups file has an entry for the
  // device. A single match is taken without asking; otherwise a remembered template is used, and
  // failing that the user chooses. False is returned when nothing was chosen or there is no user
  // interface to ask.
  ProjectTemplates &all = templates();
  QStringList candidates;
  for (int i = 0; i < all.templates().size(); ++i) {
    XMLElement *element = all.templates().at(i)->element;
    const QString name = text(element, "template_name");
    for (XMLElement *e = ProjectTemplates::firstChildElement(element); e;
         e = ProjectTemplates::nextSiblingElement(e)) {
      if (!ProjectTemplates::isTag(e, "property") ||
          text(e, "name") != QLatin1String("property_groups_file_path"))
        continue;
      // The macros are expanded first because the result is used as the file path for the group
      // lookup.
      const QString groups = expandGlobal(text(e, "value"));
      const PropertyValueGroupClass *target =
          system_.findPropertyGroup(groups, QStringLiteral("Target"));
      // The name check keeps a template with several matching elements from counting twice, which
      // would bring up a needless question.
      if (target && target->findGroupEntry(device) && !excludedTemplateName(name) &&
          !candidates.contains(name))
        candidates << name;
    }
  }
  QString chosen;
  // An exact match wins over the remembered template. With two matches, or with none, the
  // remembered one is used even if it is not among the candidates.
  if (candidates.size() == 1) {
    chosen = candidates.first();
  } else if (!rememberedTemplate_.isEmpty()) {
    chosen = rememberedTemplate_;
  } else {
    // With no match for the device, the user gets the names of all templates that are not
    // excluded.
    if (candidates.isEmpty())
      for (const QString &name : all.templateNames())
        if (!excludedTemplateName(name))
          candidates << name;
    bool remember = false;
    if (!ui_ || !ui_->chooseTemplate(QStringLiteral("Select project template for device ") + device,
                                     ProjectSystem::nodeName(project), candidates, chosen, remember))
      return false;
    if (remember)
      rememberedTemplate_ = chosen;
  }
  XMLElement *templateElement = all.findTemplate(chosen);
  // A chosen name without a template leaves the project bare but lets the import go on with the
  // file's own settings.
  if (!templateElement)
    return true;
  // Expansion has to come first: copyTemplateSources descends into folders that already exist in
  // the project and skips the others.
  all.expandProject(solution, project, templateElement,
                    configurations.split(QLatin1Char(';'), Qt::SkipEmptyParts));
  copyTemplateSources(ProjectTemplates::firstChildElement(templateElement), project,
                      system_.projectDirectory(project));
  system_.reindex();
  // Once the user has asked to use the values for all projects, they are copied from the
  // remembered project and no dialog appears.
  if (rememberedProject_) {
    copyChosenValues(templateElement, project);
  } else {
    buildImportProperties(templateElement, device, solution, project);
  }
  return true;
}

// Walks the template elements and the project's folders side by side. The directory stays the same
// on the way down, so targets depend on the file's name and not on its folder.
void ProjectImport::copyTemplateSources(XMLElement *first, ProjectElement *node,
                                        const QString &directory)
{
  for (XMLElement *e = first; e; e = ProjectTemplates::nextSiblingElement(e)) {
    if (ProjectTemplates::isTag(e, "folder")) {
      if (ProjectElement *folder = system_.childFolder(node, text(e, "name")))
        copyTemplateSources(ProjectTemplates::firstChildElement(e), folder, directory);
    } else if (ProjectTemplates::isTag(e, "file") && e->hasAttribute("source")) {
      const QString name = text(e, "name");
      const QString source = expandGlobal(system_.upgradeValue(text(e, "source")));
      const QString target = QDir(directory).filePath(name);
      // A file already on disk is neither overwritten nor listed in templateCopies_, so dropping
      // its node later does not delete it.
      if (!QFileInfo::exists(target)) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
          report_ << QStringLiteral("template file %1 could not be copied to %2").arg(source, target);
          // After a failed copy the file gets no node either, so the project does not refer to a
          // file that is not there.
          continue;
        }
        templateCopies_ << target;
      }
      // Only nodes created here are tracked; a file that the folder already lists keeps its node
      // and is not dropped later.
      if (!ProjectSystem::findFileChild(node, name)) {
        auto *file = new ProjectElement("file");
        ProjectSystem::appendChild(node, file);
        ProjectSystem::setFileName(file, name);
        templateFiles_ << file;
      }
    }
  }
}

// Compares file names without their directories, so an imported "./src/main.c" replaces the
// template's "main.c" wherever that lies.
void ProjectImport::dropTemplateFilesReplacedBy(ProjectElement *project,
                                                const QStringList &importedPaths)
{
  QSet<QString> names;
  for (const QString &path : importedPaths)
    names.insert(QFileInfo(path).fileName());
  for (auto it = templateFiles_.begin(); it != templateFiles_.end();) {
    ProjectElement *file = *it;
    // The tracked files span all projects of the import, so the owner is checked to leave another
    // project's files alone.
    if (ProjectSystem::projectOf(file) == project &&
        names.contains(QFileInfo(ProjectSystem::fileNameText(file)).fileName())) {
      // Built the same way as the target in copyTemplateSources, so the strings match. It has to
      // be worked out before the node it reads is removed.
      const QString copy = QDir(system_.projectDirectory(project)).filePath(ProjectSystem::fileNameText(file));
      if (templateCopies_.contains(copy)) {
        QFile::remove(copy);
        templateCopies_.removeAll(copy);
      }
      system_.removeNode(file, true);
      // The entry leaves the list together with its node, so no later project of the import meets
      // a stale pointer.
      it = templateFiles_.erase(it);
    } else {
      ++it;
    }
  }
}

// Applies the device to the project and collects the values the template leaves to the user.
// Cancelling the dialog does not abandon the import; it just undoes the edits made there.
void ProjectImport::buildImportProperties(XMLElement *templateElement, const QString &device,
                                          ProjectElement *solution, ProjectElement *project)
{
  (void)solution;
  ImportProjectProperties properties(system_, project);
  // Property groups are available from a StandardProjectSystem; with another kind the cast gives
  // null and the group elements are skipped.
  auto *standard = dynamic_cast<StandardProjectSystem *>(&system_);
  for (XMLElement *e = ProjectTemplates::firstChildElement(templateElement); e;
       e = ProjectTemplates::nextSiblingElement(e)) {
    // An element with a value and no "choose" attribute is fixed by the template and needs no work
    // here.
    if (e->hasAttribute("value") && !e->hasAttribute("choose"))
      continue;
    QString configuration = text(e, "configuration");
    if (configuration.isEmpty())
      configuration = common;
    const bool choose = text(e, "choose").toLower() == QLatin1String("yes");
    const QString name = text(e, "name");
    if (ProjectTemplates::isTag(e, "property")) {
      const PropertyClass *property = system_.propertyClass(name);
      if (!property)
        continue;
      // The device is written before addRow records the original value, so cancelling keeps it
      // instead of going back to the state before. The group branch below keeps the same order.
      if (name == QLatin1String("arm_core_type") && property->enumerationValues().contains(device))
        system_.setPropertyValue(project, property, configuration, device);
      if (choose)
        properties.addRow(property, false, configuration);
    } else if (ProjectTemplates::isTag(e, "propertygroup")) {
      PropertyValueGroupClass *group =
          standard ? standard->propertyGroup(project, configuration, name) : nullptr;
      if (!group)
        continue;
      if (name == QLatin1String("Target") && group->findGroupEntry(device))
        system_.applyPropertyGroupEntry(project, group, configuration, device);
      if (choose)
        properties.addRow(group, true, configuration);
    }
  }
  // Without rows or a user interface there is nothing to ask, but the device values set above
  // remain.
  if (properties.isEmpty() || !ui_)
    return;
  bool useForAll = false;
  if (ui_->editImportProperties(properties, useForAll)) {
    rememberedProject_ = useForAll ? project : nullptr;
  } else {
    // Cancel leaves the project as the template made it.
    properties.restore();
    rememberedProject_ = nullptr;
  }
}

// Repeats the choices made for the remembered project on a later one, for the elements its own
// template marks with "choose".
void ProjectImport::copyChosenValues(XMLElement *templateElement, ProjectElement *project)
{
  auto *standard = dynamic_cast<StandardProjectSystem *>(&system_);
  for (XMLElement *e = ProjectTemplates::firstChildElement(templateElement); e;
       e = ProjectTemplates::nextSiblingElement(e)) {
    if (text(e, "choose") != QLatin1String("Yes"))
      continue;
    QString configuration = text(e, "configuration");
    if (configuration.isEmpty())
      configuration = common;
    const QString name = text(e, "name");
    if (ProjectTemplates::isTag(e, "property")) {
      if (const PropertyClass *property = system_.propertyClass(name)) {
        const QString value =
            ProjectSystem::localPropertyValue(rememberedProject_, property, configuration);
        // Null means the remembered project has no value of its own, so this project keeps what it
        // has; an empty value is copied.
        if (!value.isNull())
          system_.setPropertyValue(project, property, configuration, value);
      }
    } else if (ProjectTemplates::isTag(e, "propertygroup") && standard) {
      // Unlike the plain properties above, the group is read through propertyValue, which also
      // sees inherited values.
      if (PropertyValueGroupClass *group = standard->propertyGroup(project, configuration, name))
        system_.applyPropertyGroupEntry(project, group, configuration,
                                        system_.propertyValue(rememberedProject_, group, configuration));
    }
  }
}

// Adds an imported list to what the node already has, so template entries survive. With "A;B"
// present, "C" is stored as "A;B;C", while "A;B;C" already starts with the old list and is stored
// unchanged.
void ProjectImport::setImportedList(ProjectElement *node, const QString &name,
                                    const QString &configuration, const QString &value)
{
  const PropertyClass *property = system_.propertyClass(name);
  const QString existing = property ? ProjectSystem::localPropertyValue(node, property, configuration)
                                    : QString();
  QString stored = value;
  // The semicolon in the prefix test makes it compare whole entries: an existing "A" is not taken
  // for the start of "AB", and the result is "A;AB".
  if (!existing.isEmpty() && existing != value &&
      !value.startsWith(existing + QLatin1Char(';')))
    stored = existing + QLatin1Char(';') + value;
  system_.setLocalValue(node, name, configuration, stored);
}

// Writes the solution when the import went through and closes it in either case. An empty result
// tells the caller that the import was declined.
QString ProjectImport::finishSolution(ProjectElement *solution, bool done)
{
  QString path;
  if (done) {
    if (!system_.writeSolution(solution))
      throw HException(QStringLiteral("Cannot write solution file ") +
                       system_.absoluteFilePath(solution, common));
    // The path is read from the solution element, so it has to be taken before closeSolution.
    path = system_.absoluteFilePath(solution, common);
  }
  system_.closeSolution();
  return path;
}
