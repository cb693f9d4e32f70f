#include "ProjectTargetInterfaceHelperFunctions.h"

#include "AddressRangeList.h"
#include "MemoryMap.h"
#include "MemoryMapElement.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyValueGroupClass.h"
#include "StandardProjectSystem.h"
#include "SystemMacros.h"
#include "TextHelpers.h"

#include <algorithm>

ProjectTargetInterfaceHelperFunctions::ProjectTargetInterfaceHelperFunctions(ProjectElement *node,
                                                                             const QString &configuration,
                                                                             ProjectSystem *system)
    : node(node), configuration(configuration), system(system)
{
}

ProjectTargetInterfaceHelperFunctions::~ProjectTargetInterfaceHelperFunctions() = default;

void ProjectTargetInterfaceHelperFunctions::setProject(ProjectElement *project, const QString &config)
{
  node = project;
  configuration = config;
  map.reset();
  mapPath.clear();
}

ProjectSystem &ProjectTargetInterfaceHelperFunctions::projects() const
{
  return system ? *system : *ProjectSystem::instance();
}

QString ProjectTargetInterfaceHelperFunctions::projectPropertyValue(PropertyClass *property, bool expand,
                                                                    const QString &config)
{
  const QString c = configurationFor(config);
  if (!property || !answers(c))
    return QString();
  return expand ? projects().expandedPropertyValue(node, property, c) : projects().propertyValue(node, property, c);
}

QString ProjectTargetInterfaceHelperFunctions::projectPropertyByName(const QString &name, bool expand,
                                                                     const QString &config)
{
  const QString c = configurationFor(config);
  if (!answers(c))
    return QString();
  if (PropertyClass *p = projects().propertyClass(name))
    return projectPropertyValue(p, expand, c);
  if (auto *standard = dynamic_cast<StandardProjectSystem *>(&projects()))
    if (PropertyValueGroupClass *group = standard->propertyGroup(node, c, name))
      return projectPropertyValue(group, expand, c);
  return QString();
}

QString ProjectTargetInterfaceHelperFunctions::targetGroupPropertyValue(PropertyClass *property, bool expand,
                                                                        const QString &defaultValue)
{
  if (!property || !answers(configuration))
    return defaultValue;
  auto *standard = dynamic_cast<StandardProjectSystem *>(&projects());
  PropertyValueGroupClass *group =
      standard ? standard->propertyGroup(node, configuration, QStringLiteral("Target")) : nullptr;
  if (!group)
    return defaultValue;
  // The project's choice in the "Target" group names the entry whose
  // attribute carries the value.
  const QString entry = projects().propertyValue(node, group, configuration);
  const XMLElement *element = group->findGroupEntry(entry);
  if (!element)
    return defaultValue;
  const char *value = element->attribute(property->name().toUtf8().constData());
  if (!value)
    return defaultValue;
  const QString text = QString::fromUtf8(value);
  return expand ? expandProjectMacros(text) : text;
}

QString ProjectTargetInterfaceHelperFunctions::expandMacros(const QString &text)
{
  return SystemMacros::instance() ? SystemMacros::instance()->expandMacros({}, text, true, true) : text;
}

QString ProjectTargetInterfaceHelperFunctions::expandSystemMacros(const QString &text)
{
  return SystemMacros::instance() ? SystemMacros::instance()->expandMacros({}, text, false, true) : text;
}

QString ProjectTargetInterfaceHelperFunctions::expandProjectMacros(const QString &text)
{
  if (!answers(configuration))
    return expandMacros(text);
  return projects().expandMacros(node, text, configuration);
}

QString ProjectTargetInterfaceHelperFunctions::expandWithDefinitions(const QString &definitions, const QString &text)
{
  const SystemMacros::MacroMap local = SystemMacros::macrosFromList(splitEscapedList(definitions, false));
  if (!SystemMacros::instance())
    return text;
  return SystemMacros::instance()->expandMacros(local, text, false, false);
}

QString ProjectTargetInterfaceHelperFunctions::targetScriptFile()
{
  auto *standard = dynamic_cast<StandardProjectSystem *>(&projects());
  if (!standard || !answers(configuration))
    return QString();
  ProjectElement *project = ProjectSystem::projectOf(node);
  if (!project)
    project = node;
  for (const char *type : {"Target Script", "Reset Script"})
    if (ProjectElement *file = standard->findFileOfType(project, configuration, QString::fromLatin1(type)))
      return projects().absoluteFilePath(file, configuration);
  return QString();
}

MemoryMap *ProjectTargetInterfaceHelperFunctions::memoryMap()
{
  QString path;
  if (!answers(configuration) || !projects().memoryMapFile(node, configuration, path) || path.isEmpty()) {
    map.reset();
    mapPath.clear();
    return nullptr;
  }
  if (map && mapPath == path && map->isUpToDate())
    return map.get();
  std::unique_ptr<MemoryMap> loaded(new MemoryMap);
  if (!loaded->load(path)) {
    map.reset();
    mapPath.clear();
    return nullptr;
  }
  map = std::move(loaded);
  mapPath = path;
  return map.get();
}

void ProjectTargetInterfaceHelperFunctions::memoryMapRanges(AddressRangeList &ranges)
{
  ranges.clear();
  MemoryMap *m = memoryMap();
  if (!m)
    return;
  for (MemoryMapElement *segment : m->memorySegments(false)) {
    if (segment->size() == 0)
      continue;
    const uint64_t last = uint64_t(segment->start()) + segment->size() - 1;
    ranges.addRange(segment->start(), uint32_t(std::min<uint64_t>(last, 0xFFFFFFFFu)),
                    segment->isReadOnly() ? AddressRange::ReadOnly : AddressRange::ReadWrite, false);
  }
}

void ProjectTargetInterfaceHelperFunctions::registerProperty(PropertyClass *property)
{
  projects().registerPropertyClass(property);
}

void ProjectTargetInterfaceHelperFunctions::unregisterProperty(PropertyClass *property)
{
  // The registry holds one class per name: a later interface's class of the
  // same name stays.
  if (property && projects().propertyClass(property->name()) == property)
    projects().unregisterPropertyClass(property);
}

QString ProjectTargetInterfaceHelperFunctions::formatAddress(unsigned address)
{
  return QString::asprintf("%08x", address);
}

QString ProjectTargetInterfaceHelperFunctions::sizeText(unsigned bytes)
{
  return formatSize(bytes, 1, QStringLiteral("bytes"), QStringLiteral("B"), true, true);
}

QString ProjectTargetInterfaceHelperFunctions::projectName()
{
  return node ? ProjectSystem::nodeName(node) : QString();
}
