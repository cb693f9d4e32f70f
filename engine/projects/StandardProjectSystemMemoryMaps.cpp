// The memory-map cache of the standard project system.

#include "AddressRangeList.h"
#include "MemoryMap.h"
#include "MemoryMapElement.h"
#include "Path.h"
#include "StandardProjectSystem.h"

MemoryMap *StandardProjectSystem::loadMemoryMap(const QString &path, const QString &macros,
                                                bool preprocess)
{
  const QString key = Path(path).toString();
  auto at = memoryMaps_.find(key);
  if (at != memoryMaps_.end()) {
    if (at->macros == macros && at->map->isUpToDate())
      return at->map.get();
    memoryMaps_.erase(at);
  }
  std::shared_ptr<MemoryMap> map(new MemoryMap);
  if (!map->load(key, macros, preprocess))
    return nullptr;
  memoryMaps_.insert(key, {map, macros});
  return map.get();
}

MemoryMap *StandardProjectSystem::memoryMap(ProjectElement *node, const QString &configuration)
{
  QString file;
  if (!memoryMapFile(node, configuration, file))
    return nullptr;
  return loadMemoryMap(file, propertyValue(node, QStringLiteral("linker_memory_map_macros"),
                                           configuration),
                       true);
}

MemoryMap *StandardProjectSystem::registerDefinitions(ProjectElement *node,
                                                      const QString &configuration)
{
  const QString file =
      expandedPropertyValue(node, QStringLiteral("debug_register_definition_file"), configuration);
  return file.isEmpty() ? nullptr : loadMemoryMap(file, QString(), false);
}

bool StandardProjectSystem::memoryRanges(ProjectElement *node, const QString &configuration,
                                         AddressRangeList &list)
{
  MemoryMap *map = memoryMap(node, configuration);
  if (!map)
    return false;
  for (MemoryMapElement *segment : map->memorySegments(false)) {
    if (segment->size() == 0)
      continue;
    const QString access = QString::fromUtf8(segment->attribute("access"));
    const int kind = access == QLatin1String("ReadOnly")    ? 1
                     : access == QLatin1String("WriteOnly") ? 2
                     : access == QLatin1String("None")      ? 3
                                                            : 0;
    list.addRange(segment->start(), segment->start() + segment->size() - 1, kind, true);
  }
  return true;
}
