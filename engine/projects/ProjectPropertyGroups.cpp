// The project system's use of property-groups files: compiler options,
// choosing a group's value and turning groups into plain properties.

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyGroupFileCache.h"
#include "PropertyGroupFileOperations.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "PropertyValueGroupValue.h"

#include "XMLElement.h"

#include <cstring>

namespace {

QString text(const XMLElement *element, const char *name)
{
  return PropertyValueGroupClass::attributeText(element, name);
}

} // namespace

// Gives null for a null node or an empty path. The path is expanded with global macros alone:
// ProjectSystem::macros calls this while it builds a node's map, so expanding with the node's own
// macros here would recurse.
PropertyValueGroupFile *ProjectSystem::groupsFileOf(ProjectElement *node,
                                                    const QString &configuration)
{
  if (!node)
    return nullptr;
  const QString file = expandGlobalMacros(propertyValue(node, property_groups_file_path,
                                                        configuration));
  return file.isEmpty() ? nullptr : groupFiles_->file(file);
}

void ProjectSystem::addIncludeOptions(ProjectElement *node, const QString &configuration,
                                      QStringList &options)
{
  if (PropertyValueGroupFile *file = groupsFileOf(node, configuration))
    PropertyGroupFileOperations(*this, file).addIncludeOptions(node, configuration, options);
}

// The target processor define, when asked for and when the file has a Target group, goes ahead of
// the defines that the groups add. Without a groups file the list stays as it came.
void ProjectSystem::addDefineOptions(ProjectElement *node, const QString &configuration,
                                     QStringList &options, bool withTargetProcessor)
{
  PropertyValueGroupFile *file = groupsFileOf(node, configuration);
  if (!file)
    return;
  if (withTargetProcessor)
    if (const PropertyValueGroupClass *target = file->group(QStringLiteral("Target")))
      options << QStringLiteral("-D__TARGET_PROCESSOR=") +
                     propertyValue(node, target, configuration);
  PropertyGroupFileOperations(*this, file).addDefineOptions(node, configuration, options);
}

PropertyValueGroupClass *ProjectSystem::findPropertyGroup(const QString &path,
                                                          const QString &groupName)
{
  return groupFiles_->group(path, groupName);
}

void ProjectSystem::setPropertyGroupValue(ProjectElement *node, const QString &configuration,
                                          const PropertyValueGroupClass *group,
                                          const QString &value)
{
  if (!node || !group)
    return;
  PropertyValueGroupValue chosen(group, node, configuration);
  chosen.setPropertyValue(value);
}

// Turns one entry of a group into plain settings: its property children become property values and
// its file children add files or change their names. Property writes go through setPropertyValue
// and so into the change log; file edits do not.
void ProjectSystem::applyPropertyGroupEntry(ProjectElement *node,
                                            const PropertyValueGroupClass *group,
                                            const QString &configuration, const QString &value)
{
  if (!node || !group)
    return;
  QString used = value;
  const XMLElement *entry = group->findGroupEntry(used);
  // A value that names no entry is replaced by the group's default, for the lookup and for the
  // value recorded at the end.
  if (!entry) {
    used = group->defaultValue();
    entry = group->findGroupEntry(used);
  }
  if (entry) {
    for (const XMLElement *child : PropertyValueGroupClass::childElements(entry)) {
      if (std::strcmp(child->tagName, "property") == 0) {
        QString where = text(child, "configuration");
        if (where.isEmpty())
          where = configuration;
        // A property name that is not registered gives null and its child is skipped.
        if (const PropertyClass *property = propertyClass(text(child, "name")))
          setPropertyValue(node, property, where, text(child, "value"));
      } else if (std::strcmp(child->tagName, "file") == 0) {
        ProjectElement *folder = childFolder(node, text(child, "folder"));
        if (!folder)
          continue;
        const QString fileName = text(child, "file_name");
        ProjectElement *file = nullptr;
        for (ProjectElement *at = firstChild(folder); at && !file; at = nextSibling(at))
          file = findNode(at, text(child, "name"));
        if (file) {
          // setFileName marks the node modified even for an equal text, so an unchanged name is
          // left alone.
          if (file->attribute(QStringLiteral("file_name")) != fileName)
            setFileName(file, fileName);
        } else {
          // The target is already a folder, so addFile puts the file there without choosing by
          // filter.
          ProjectElement *added = addFile(folder, fileName);
          setName(added, text(child, "name"));
        }
      }
    }
  }
  // Recorded even when no entry was found, in which case the group's default is what gets stored.
  setPropertyValue(node, group, configuration, used);
}

// Works on Common alone. The entries are applied before the path is reset, since the path is what
// leads to the file.
void ProjectSystem::importPropertyGroups(ProjectElement *node)
{
  const QString common = QStringLiteral("Common");
  PropertyValueGroupFile *file = groupsFileOf(node, common);
  if (!file)
    return;
  PropertyGroupFileOperations(*this, file).applyAsProperties(node, common);
  resetProperty(node, property_groups_file_path, common);
}
