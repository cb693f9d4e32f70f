/*
 * Implements the nodes of a solution tree, whose attributes live in a map, and works out the file
 * paths they stand for. resolvePaths keeps its result until pathsResolved is cleared, as
 * setFileName does; a file first resolves its project, which supplies the base directory for
 * relative names. Property access goes through ProjectSystem when there is an instance and
 * otherwise falls back to the node's own configuration children.
 */
#include "ProjectElement.h"

#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

// QDir::isRelativePath without making a QFileInfo for the usual names: a
// name that starts with a slash is absolute and any other one relative,
// except those of Qt's resource system (":..."), which it is asked about.
bool isRelativeName(const QString &name)
{
  if (name.startsWith(QLatin1Char('/')))
    return false;
  if (name.startsWith(QLatin1Char(':')))
    return QDir::isRelativePath(name);
  return true;
}

// The order must match the values of Kind, since an index found here is cast to it. Both lookups
// below also count on exactly five names.
const char *const elementNames[] = {"solution", "configuration", "project", "folder", "file"};

const QString &fileNameKey()
{
  static const QString key = QStringLiteral("file_name");
  return key;
}

QString absoluteDirectory(const QString &filePath)
{
  return QFileInfo(filePath).absolutePath();
}

// The directory of the outermost solution file above the node: the loaded
// solution's directory once the tree is loaded.
QString rootSolutionDirectory(const ProjectElement *node)
{
  const ProjectElement *top = nullptr;
  for (const ProjectElement *at = node; at; at = ProjectSystem::parent(at))
    if (at->kind == ProjectElement::SolutionKind)
      top = at;
  // A node that hangs under no solution yet falls back to the directory of the loaded one.
  if (!top) {
    if (ProjectSystem *system = ProjectSystem::instance())
      return system->solutionDirectory();
    return QString();
  }
  return top->path.isEmpty() ? QString() : absoluteDirectory(top->path.toString());
}

QString expandGlobal(const QString &text)
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros(SystemMacros::MacroMap(), text, true, true) : text;
}

} // namespace

ProjectElement::Kind ProjectElement::kindOfElementName(const char *elementName)
{
  if (elementName)
    for (int k = 0; k < 5; ++k)
      if (std::strcmp(elementName, elementNames[k]) == 0)
        return Kind(k);
  return OtherKind;
}

const char *ProjectElement::elementNameOfKind(int kind)
{
  return kind >= 0 && kind < 5 ? elementNames[kind] : nullptr;
}

ProjectElement::ProjectElement(const char *elementName)
  : XMLElement(xmlStringCopy(elementName ? elementName : "")),
    kind(kindOfElementName(elementName))
{
}

// Takes over the kind and the attributes only; children, path and resolved state start as in a new
// node. A kind without a name of its own keeps the other node's tag.
ProjectElement::ProjectElement(const ProjectElement &other)
  : XMLElement(xmlStringCopy(elementNameOfKind(other.kind) ? elementNameOfKind(other.kind)
                                                             : other.tagName)),
    ProjectNodeInterface(), kind(other.kind), attributeMap(other.attributeMap)
{
}

ProjectElement::~ProjectElement() = default;

// A missing attribute gives a null string, which callers can tell from one that is present but
// empty.
QString ProjectElement::attribute(const QString &name) const
{
  auto at = attributeMap.constFind(name);
  return at == attributeMap.constEnd() ? QString() : at.value();
}

void ProjectElement::setFileName(const QString &fileName)
{
  attributeMap.insert(fileNameKey(), fileName);
  // Without this the path of the old name would be kept.
  pathsResolved = false;
}

void ProjectElement::loadAttributes(const XMLElement *source)
{
  if (!source)
    return;
  // Loaded attributes replace those of the same name and leave the others. One without a value is
  // stored empty but not null, so that it does not look missing.
  for (const XMLAttribute &a : source->attributes())
    attributeMap.insert(QString::fromLatin1(a.name),
                        a.value ? QString::fromUtf8(a.value) : QString(QLatin1String("")));
}

// Mirrors loadAttributes: names go out as Latin-1, values as UTF-8.
void ProjectElement::storeAttributes(XMLElement *target) const
{
  if (!target)
    return;
  for (auto at = attributeMap.constBegin(); at != attributeMap.constEnd(); ++at)
    target->setAttribute(xmlStringCopy(at.key().toLatin1().constData()),
                         xmlStringCopy(at.value().toUtf8().constData()));
}

void ProjectElement::setPath(const Path &newPath)
{
  path = newPath;
  // A path set from outside counts as resolved, so resolvePaths does not replace it with a derived
  // one.
  pathsResolved = true;
}

// The configuration matters only for file names that contain a macro. With the project at
// /work/app, "src/main.c" becomes /work/app/src/main.c, while "/opt/x.c" stays as it is.
void ProjectElement::resolvePaths(const QString &configuration)
{
  if (pathsResolved)
    return;
  // A folder with a file_name stands for something on disk and is resolved like a file.
  const bool fileLike =
      kind == FileKind || (kind == FolderKind && attributeMap.contains(fileNameKey()));
  if (fileLike) {
    ProjectElement *project = ProjectSystem::projectOf(this);
    QString base;
    if (project) {
      // The project's base directory must be known first. It is read from "Common" alone, so the
      // configuration asked for here makes no difference to it.
      project->resolvePaths(QStringLiteral("Common"));
      base = project->baseDirectory;
    } else {
      base = rootSolutionDirectory(this);
    }
    const QString written = attribute(fileNameKey());
    fileNameHasMacro = written.contains(QLatin1Char('$'));
    QString expanded = written;
    if (fileNameHasMacro) {
      if (ProjectSystem *system = ProjectSystem::instance())
        expanded = system->expandMacros(project, written, configuration);
      else
        expanded = expandGlobal(written);
    }
    expandedFileName = expanded;
    QString full = expanded;
    if (isRelativeName(expanded))
      full = base + QLatin1Char('/') + expanded;
    path = Path(full);
    baseDirectory = base;
    // Worked out when asked (ProjectSystem::isInBaseDirectory): a build
    // resolves every file and never asks.
    inBaseDirectoryKnown = false;
    // A name with a "$" can expand differently in each configuration, so it is never marked
    // resolved and is worked out anew on every call.
    pathsResolved = !fileNameHasMacro;
    return;
  }
  if (kind == ProjectKind) {
    QString directory;
    if (ProjectElement *common = configurationNode(QStringLiteral("Common")))
      directory = common->attribute(QStringLiteral("project_directory"));
    const ProjectElement *solution = ProjectSystem::solutionOf(this);
    QString solutionDirectory;
    // The nearest solution with a path wins; an unsaved one yields to the outermost solution.
    if (solution && !solution->path.isEmpty())
      solutionDirectory = absoluteDirectory(solution->path.toString());
    else
      solutionDirectory = rootSolutionDirectory(this);
    if (!directory.isEmpty()) {
      // Expanded before the test, since a macro may turn out to be an absolute path. With the
      // solution in /work, "app" gives /work/app, "/opt/app" stays, and an empty directory gives
      // /work.
      directory = expandGlobal(directory);
      baseDirectory = QDir::isRelativePath(directory)
                          ? solutionDirectory + QLatin1Char('/') + directory
                          : directory;
    } else {
      baseDirectory = solutionDirectory;
    }
    pathsResolved = true;
    return;
  }
  fileNameHasMacro = false;
  inBaseDirectory = false;
  inBaseDirectoryKnown = true;
  // A solution's path is set from outside and the projects below derive theirs from it, so it must
  // survive.
  if (kind != SolutionKind)
    path = Path();
  expandedFileName = QString();
  baseDirectory = QString();
  pathsResolved = true;
}

QString ProjectElement::propertyValue(const PropertyClass *propertyClass,
                                      const QString &configuration) const
{
  if (!propertyClass)
    return QString();
  if (ProjectSystem *system = ProjectSystem::instance())
    return system->propertyValue(this, propertyClass, configuration);
  QString value = ProjectSystem::localPropertyValue(this, propertyClass, configuration);
  // Tests for null, not for empty: a value set to empty text overrides the default.
  return value.isNull() ? propertyClass->defaultValue() : value;
}

void ProjectElement::setPropertyValue(const PropertyClass *propertyClass,
                                      const QString &configuration, const QString &text)
{
  if (!propertyClass)
    return;
  if (ProjectSystem *system = ProjectSystem::instance()) {
    system->setPropertyValue(this, propertyClass, configuration, text);
    return;
  }
  ProjectElement *child = configurationNode(configuration);
  // Without a system the configuration child is made on first write, and it gets its name before
  // it joins the tree.
  if (!child) {
    child = new ProjectElement("configuration");
    ProjectSystem::setName(child, configuration);
    ProjectSystem::appendChild(this, child);
  }
  ProjectSystem::setAttribute(child, propertyClass->name(), text);
}

QString ProjectElement::localPropertyValue(const PropertyClass *propertyClass,
                                           const QString &configuration) const
{
  return ProjectSystem::localPropertyValue(this, propertyClass, configuration);
}

bool ProjectElement::hasPropertyValue(const PropertyClass *propertyClass,
                                      const QString &configuration) const
{
  if (!propertyClass)
    return false;
  const ProjectElement *child = configurationNode(configuration);
  // Asks for the key, so a property set to empty text counts as present; defaults and inherited
  // values do not.
  return child && child->attributeMap.contains(propertyClass->name());
}

void ProjectElement::applyPropertyGroupEntry(const PropertyValueGroupClass *groupClass,
                                             const QString &configuration, const QString &text)
{
  if (ProjectSystem *system = ProjectSystem::instance())
    system->applyPropertyGroupEntry(this, groupClass, configuration, text);
  else
    ProjectNodeInterface::applyPropertyGroupEntry(groupClass, configuration, text);
}
