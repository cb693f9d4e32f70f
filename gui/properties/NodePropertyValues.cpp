#include "NodePropertyValues.h"

#include "DynamicFolderPropertyValue.h"
#include "ProjectDirectoryProjectPropertyValue.h"
#include "ProjectElement.h"
#include "ProjectMacrosProjectPropertyValue.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyValueList.h"
#include "SimplePropertyValue.h"
#include "TextHelpers.h"

#include <QFileInfo>

namespace {
// The information classes are kept by the project system without being
// registered under their names.
const PropertyClass *classNamed(ProjectSystem *system, const char *name)
{
  const QString key = QString::fromLatin1(name);
  if (key == QLatin1String("date_created"))
    return system->date_created;
  if (key == QLatin1String("date_modified"))
    return system->date_modified;
  if (key == QLatin1String("full_path"))
    return system->full_path;
  if (key == QLatin1String("file_name"))
    return system->file_name;
  if (key == QLatin1String("full_project_directory"))
    return system->full_project_directory;
  if (key == QLatin1String("name"))
    return system->name;
  return system->propertyClass(key);
}
} // namespace

namespace {
NodePropertyValues::Extension &extension()
{
  static NodePropertyValues::Extension e;
  return e;
}
} // namespace

NodePropertyValues::Extension NodePropertyValues::setExtension(Extension e)
{
  Extension previous = extension();
  extension() = std::move(e);
  return previous;
}

bool NodePropertyValues::isDynamicFolder(const ProjectElement *node)
{
  return node && ProjectSystem::isFolder(node) && node->hasAttribute(QStringLiteral("path"));
}

PropertyValueList *NodePropertyValues::nodePropertyValues(ProjectElement *node,
                                                         const QString &configuration,
                                                         ProjectSystem *system)
{
  if (!system)
    system = ProjectSystem::instance();
  if (!system || !node)
    return new PropertyValueList;
  ProjectElement *parent = ProjectSystem::parent(node);
  PropertyValueList *values = nullptr;
  if (isDynamicFolder(parent))
    values = new PropertyValueList;
  else
    values = system->propertyClasses(node, configuration);
  for (PropertyValue *value : *values)
    value->setListOwned(true);
  node->resolvePaths(configuration);

  auto add = [&](PropertyValue *value) {
    value->setListOwned(true);
    if (!values->appendUnique(value))
      delete value;
  };
  auto info = [&](const char *name, const QString &text) {
    if (const PropertyClass *c = classNamed(system, name))
      add(new SimplePropertyValue(c, text));
  };
  auto project = [&](const char *name, const QString &config) {
    if (const PropertyClass *c = system->propertyClass(QString::fromLatin1(name)))
      add(new ProjectPropertyValue(c, config, node));
  };
  auto fileTimes = [&](const QString &path) {
    const QFileInfo file(path);
    info("date_created", formatDateTime(file.exists() ? file.birthTime().isValid() ? file.birthTime()
                                                                                   : file.metadataChangeTime()
                                                      : QDateTime()));
    info("date_modified", formatDateTime(file.exists() ? file.lastModified() : QDateTime()));
  };

  if (ProjectSystem::isFile(node)) {
    const QString path = system->path(node, configuration).toString();
    info("full_path", path);
    info("file_name", ProjectSystem::fileNameText(node));
    fileTimes(system->absoluteFilePath(node, configuration));
  } else if (ProjectSystem::isFolder(node)) {
    if (isDynamicFolder(node)) {
      if (!isDynamicFolder(parent))
        for (const char *name : {"path", "filter", "recurse", "exclude"}) {
          // Two classes are named "filter": a dynamic folder's is its own.
          const PropertyClass *c = QLatin1String(name) == QLatin1String("filter")
                                       ? system->dynamic_filter
                                       : system->propertyClass(QString::fromLatin1(name));
          if (c)
            add(new DynamicFolderPropertyValue(c, node));
        }
    } else if (!isDynamicFolder(parent) && system->filter) {
      // A plain folder's filter for the files added to it.
      add(new ProjectPropertyValue(system->filter, QStringLiteral("Common"), node));
    }
  } else if (ProjectSystem::isProject(node)) {
    project("project_type", configuration);
    if (const PropertyClass *c = system->propertyClass(QStringLiteral("project_directory")))
      add(new ProjectDirectoryProjectPropertyValue(c, configuration, node));
    info("full_project_directory", system->projectDirectory(node));
    if (const PropertyClass *c = system->propertyClass(QStringLiteral("macros")))
      add(new ProjectMacrosProjectPropertyValue(c, configuration, node));
    for (const char *name : {"project_dependencies", "project_can_build_in_parallel",
                             "package_dependencies", "batch_build_configurations",
                             "project_inhibit_indexing"})
      project(name, configuration);
  } else if (ProjectSystem::isSolution(node)) {
    const QString path = node->path.toString();
    info("name", path);
    fileTimes(path);
    if (const PropertyClass *c = system->propertyClass(QStringLiteral("macros")))
      add(new ProjectMacrosProjectPropertyValue(c, configuration, node));
    project("project_inhibit_indexing", configuration);
    project("batch_build_configurations", configuration);
  }
  if (extension())
    extension()(node, add);
  return values;
}
