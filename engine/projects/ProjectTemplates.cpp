#include "ProjectTemplates.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectTemplateFile.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"

#include "FileUtilities.h"
#include "Path.h"
#include "XMLElement.h"

#include <QFileInfo>

#include <cstring>

namespace {

const QString common = QStringLiteral("Common");
const QString configurationMacro = QStringLiteral("$(Configuration)");

bool hasWildcard(const QString &text)
{
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

} // namespace

const char ProjectTemplates::defaultSearchList[] =
    "$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
    "$(TargetsDir)/*/project_templates*.xml;$(TargetsDir)/*/*/project_templates*.xml";

ProjectTemplates::ProjectTemplates(const QString &searchList)
{
  for (const QString &pattern : searchList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QStringList found;
    if (hasWildcard(pattern)) {
      QList<Path> paths;
      expandWildcards(Path(pattern), paths);
      for (const Path &path : paths)
        if (QFileInfo(path.absFilePath()).isFile())
          found << path.absFilePath();
    } else if (QFileInfo(pattern).isFile()) {
      found << pattern;
    }
    for (const QString &file : found)
      files_.push_back(new ProjectTemplateFile(file));
  }
  for (ProjectTemplateFile *file : files_)
    if (auto *root = dynamic_cast<XMLElement *>(file->root))
      index(root);
}

ProjectTemplates::~ProjectTemplates()
{
  for (ProjectTemplateFile *file : files_)
    delete file;
}

XMLElement *ProjectTemplates::firstChildElement(const XMLElement *element)
{
  for (XMLNode *at = element ? element->firstChild : nullptr; at; at = at->nextSibling)
    if (auto *child = dynamic_cast<XMLElement *>(at))
      return child;
  return nullptr;
}

XMLElement *ProjectTemplates::nextSiblingElement(const XMLElement *element)
{
  for (XMLNode *at = element ? element->nextSibling : nullptr; at; at = at->nextSibling)
    if (auto *next = dynamic_cast<XMLElement *>(at))
      return next;
  return nullptr;
}

QString ProjectTemplates::text(const XMLElement *element, const char *name)
{
  return PropertyValueGroupClass::attributeText(element, name);
}

bool ProjectTemplates::isTag(const XMLElement *element, const char *tag)
{
  return element && element->tagName && std::strcmp(element->tagName, tag) == 0;
}

void ProjectTemplates::index(XMLElement *element)
{
  if (isTag(element, "project"))
    templates_.insert(text(element, "template_name"), element);
  for (XMLElement *child = firstChildElement(element); child; child = nextSiblingElement(child)) {
    index(child);
    if (isTag(element, "configurations"))
      configurations_.insert(text(child, "name"), child);
  }
}

XMLElement *ProjectTemplates::findTemplate(const QString &name) const
{
  return templates_.find(name);
}

XMLElement *ProjectTemplates::findConfiguration(const QString &name) const
{
  return configurations_.find(name);
}

QStringList ProjectTemplates::templateNames() const
{
  QStringList names;
  for (int i = 0; i < templates_.size(); ++i)
    if (!templates_.at(i)->name.isEmpty())
      names << templates_.at(i)->name;
  return names;
}

ProjectElement *ProjectTemplates::configurationOf(ProjectSystem &system, ProjectElement *solution,
                                                  const QString &name)
{
  if (ProjectElement *existing = ProjectSystem::configurationNode(solution, name))
    return existing;
  ProjectElement *made = system.newConfiguration(solution, name);
  ProjectSystem::rebuildInheritedConfigurations(solution);
  return made;
}

bool ProjectTemplates::applyConfiguration(ProjectElement *solution, ProjectElement *project,
                                          const QString &name)
{
  QSet<QString> applied;
  return apply(solution, project, name, applied);
}

bool ProjectTemplates::apply(ProjectElement *solution, ProjectElement *project,
                             const QString &name, QSet<QString> &applied)
{
  XMLElement *definition = findConfiguration(name);
  if (!definition)
    return false;
  if (applied.contains(name))
    return true;
  applied.insert(name);
  ProjectSystem &system = *ProjectSystem::instance();
  ProjectElement *configuration = configurationOf(system, solution, name);
  for (XMLElement *child = firstChildElement(definition); child;
       child = nextSiblingElement(child)) {
    const QString n = text(child, "name");
    const QString v = text(child, "value");
    if (n.isEmpty() || v.isEmpty())
      continue;
    if (n == QLatin1String("inherited_configurations")) {
      ProjectSystem::setAttribute(configuration, n, v);
      ProjectSystem::rebuildInheritedConfigurations(solution);
      for (const QString &inherited : v.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        apply(solution, project, inherited, applied);
    } else if (configuration->hasAttribute(n)) {
      if (configuration->attribute(n) != v)
        system.setLocalValue(project, n, name, v);
    } else {
      ProjectSystem::setAttribute(configuration, n, v);
    }
  }
  return true;
}

void ProjectTemplates::applyInheritingConfiguration(ProjectElement *solution,
                                                    ProjectElement *project, const QString &name,
                                                    const QString &inherited)
{
  ProjectElement *made = configurationOf(*ProjectSystem::instance(), solution, name);
  ProjectSystem::setAttribute(made, QStringLiteral("inherited_configurations"), inherited);
  ProjectSystem::rebuildInheritedConfigurations(solution);
  for (const QString &each : inherited.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    applyConfiguration(solution, project, each);
}

void ProjectTemplates::expandProject(ProjectElement *solution, ProjectElement *project,
                                     XMLElement *templateElement,
                                     const QStringList &configurationNames)
{
  solution_ = solution;
  project_ = project;
  ProjectSystem &system = *ProjectSystem::instance();
  system.setLocalValue(project, QStringLiteral("project_type"), common,
                       text(templateElement, "type"));
  expandRun(firstChildElement(templateElement), project, configurationNames);
  solution_ = project_ = nullptr;
}

void ProjectTemplates::expandRun(XMLElement *first, ProjectElement *node,
                                 const QStringList &names)
{
  ProjectSystem &system = *ProjectSystem::instance();
  const int k = int(names.size());
  const int repeats = k > 0 ? k : 1;
  // The text with "$(Configuration)" replaced for repetition i; last is
  // set when the text does not hold it (one pass is enough).
  auto forRepetition = [&](const QString &written, int i, bool &last) {
    last = !written.contains(configurationMacro);
    QString result = written;
    if (!last && i < k)
      result.replace(configurationMacro, names[i]);
    return result;
  };
  for (XMLElement *e = first; e; e = nextSiblingElement(e)) {
    if (isTag(e, "folder")) {
      const QString name = text(e, "name");
      ProjectElement *folder = system.childFolder(node, name);
      if (folder) {
        if (ProjectSystem::localPropertyValue(folder, system.filter, common).isNull())
          system.setLocalValue(folder, QStringLiteral("filter"), common, text(e, "filter"));
      } else if (e->hasAttribute("path")) {
        if (e->hasAttribute("choose"))
          continue;
        folder = system.findOrCreateFolder(node, name, QString());
        system.setDynamicFolder(folder, text(e, "path"), text(e, "filter"),
                                e->hasAttribute("recurse"), text(e, "exclude"));
      } else {
        folder = system.findOrCreateFolder(node, name, text(e, "filter"));
      }
      expandRun(firstChildElement(e), folder, QStringList());
    } else if (isTag(e, "file")) {
      if (e->hasAttribute("source"))
        continue;
      QString name = text(e, "name");
      if (text(e, "expand").toLower() != QLatin1String("no"))
        name = system.expandMacros(node, name, common);
      ProjectElement *file = ProjectSystem::findFileChild(node, name);
      if (!file)
        file = system.addFile(node, name);
      expandRun(firstChildElement(e), file, QStringList());
    } else if (isTag(e, "property") || isTag(e, "solutionproperty")) {
      const QString name = text(e, "name");
      const QString value = text(e, "value");
      if (name.isEmpty() || value.isEmpty())
        continue;
      ProjectElement *target = isTag(e, "solutionproperty") ? solution_ : node;
      for (int i = 0; i < repeats; ++i) {
        bool last = false;
        QString configuration = forRepetition(text(e, "configuration"), i, last);
        if (configuration.isEmpty())
          configuration = common;
        const PropertyClass *property = system.propertyClass(name);
        const bool present =
            property ? !ProjectSystem::localPropertyValue(target, property, configuration).isNull()
                     : (ProjectSystem::configurationNode(target, configuration) &&
                        ProjectSystem::configurationNode(target, configuration)
                            ->hasAttribute(name));
        if (!present) {
          const QString stored = text(e, "expand").toLower() == QLatin1String("yes")
                                     ? system.expandMacros(target, value, common)
                                     : value;
          system.setLocalValue(target, name, configuration, stored);
        }
        if (last)
          break;
      }
    } else if (isTag(e, "propertygroup")) {
      const QString name = text(e, "name");
      if (name.isEmpty())
        continue;
      QString configuration = text(e, "configuration");
      if (configuration.isEmpty())
        configuration = common;
      PropertyValueGroupFile *file = system.groupsFileOf(node, configuration);
      const PropertyValueGroupClass *group = file ? file->group(name) : nullptr;
      if (!group)
        continue;
      const QString own = ProjectSystem::localPropertyValue(node, group, configuration);
      system.setPropertyGroupValue(node, configuration, group,
                                   own.isNull() ? text(e, "value") : own);
    } else if (isTag(e, "configuration")) {
      for (int i = 0; i < repeats; ++i) {
        bool last = false;
        const QString name = forRepetition(text(e, "name"), i, last);
        if (!applyConfiguration(solution_, project_, name)) {
          if (e->hasAttribute("inherited_configurations")) {
            bool ignored = false;
            applyInheritingConfiguration(
                solution_, project_, name,
                forRepetition(text(e, "inherited_configurations"), i, ignored));
          } else if (k > 0) {
            configurationOf(system, solution_, name);
          }
        }
        if (last)
          break;
      }
    } else if (isTag(e, "import")) {
      system.linkSolution(solution_, text(e, "name"), nullptr, nullptr);
    }
  }
}
