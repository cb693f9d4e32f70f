// The memory-map cache of the standard project system.

#include "AddressRangeList.h"
#include "MemoryMap.h"
#include "MemoryMapElement.h"
#include "Path.h"
#include "StandardProjectSystem.h"
#include "TextHelpers.h"

#include <QFile>
#include <QTextStream>

#include <memory>

// Turns a project node's settings into memory maps and address ranges. Maps read from files go
// through one cache keyed by path, whose entries also hold the macros used, and one is reused only
// while those macros match and the map reports itself up to date. The cache owns what the returned
// pointers refer to, so a later load of the same path can destroy an earlier map. Board segments
// take another way: they become XML text, which is parsed anew for a range query or written out to
// a file.
MemoryMap *StandardProjectSystem::loadMemoryMap(const QString &path, const QString &macros,
                                                bool preprocess)
{
  const QString key = Path(path).toString();
  auto at = memoryMaps_.find(key);
  if (at != memoryMaps_.end()) {
    if (at->macros == macros && at->map->isUpToDate())
      return at->map.get();
    // Erased before loading, so a failed load leaves no stale map behind and the next call tries
    // again.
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
  // Without a memory map file the board's segments make one for this call.
  std::unique_ptr<MemoryMap> board;
  // A map file that fails to load ends up here too, since it also gives null.
  if (!map) {
    const QString text = boardMemoryDefinition(node, configuration);
    if (text.isEmpty())
      return false;
    board.reset(new MemoryMap);
    if (!board->parse(text))
      return false;
    map = board.get();
  }
  for (MemoryMapElement *segment : map->memorySegments(false)) {
    // An empty segment has no last address: the inclusive end below would fall before its start.
    if (segment->size() == 0)
      continue;
    const QString access = QString::fromUtf8(segment->attribute("access"));
    // Any other text, "ReadWrite" included, gives 0.
    const int kind = access == QLatin1String("ReadOnly")    ? 1
                     : access == QLatin1String("WriteOnly") ? 2
                     : access == QLatin1String("None")      ? 3
                                                            : 0;
    // The end is inclusive: start 0x20000000 with size 0x1000 ends at 0x20000fff.
    list.addRange(segment->start(), segment->start() + segment->size() - 1, kind, true);
  }
  return true;
}

QString StandardProjectSystem::boardMemoryDefinition(ProjectElement *node,
                                                     const QString &configuration)
{
  const QStringList segments = splitEscapedList(
      expandedPropertyValue(node, QStringLiteral("linker_section_placements_segments"),
                            configuration),
      false);
  // Only an empty list gives empty text. If every segment is malformed, the result is still a root
  // element without segments.
  if (segments.isEmpty())
    return QString();
  // The names and numbers are the user's text: escaped, so that a quote or
  // a "<" stays inside its attribute.
  const auto attribute = [](const char *name, const QString &value) {
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") +
           value.toHtmlEscaped() + QLatin1Char('"');
  };
  QString text = QStringLiteral("<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">");
  for (const QString &segment : segments) {
    // The order is name, access, start, size, as in "RAM RWX 0x20000000 0x1000". Runs of blanks
    // count as one, and an entry without exactly four pieces is skipped.
    const QStringList pieces = segment.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() != 4)
      continue;
    text += QStringLiteral("<MemorySegment") + attribute("name", pieces[0]) +
            attribute("start", pieces[2]) + attribute("size", pieces[3]);
    const QString &access = pieces[1];
    if (access == QLatin1String("RW") || access == QLatin1String("RWX"))
      text += attribute("access", QStringLiteral("ReadWrite"));
    else if (access == QLatin1String("R") || access == QLatin1String("RX"))
      text += attribute("access", QStringLiteral("ReadOnly"));
    text += QStringLiteral("/>");
  }
  return text + QStringLiteral("</Root>");
}

bool StandardProjectSystem::writeBoardMemoryDefinition(ProjectElement *node,
                                                       const QString &configuration,
                                                       const QString &path)
{
  const QString text = boardMemoryDefinition(node, configuration);
  // Checked before opening, so that a file already at the path is not truncated for nothing.
  if (text.isEmpty())
    return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream stream(&file);
  stream << text;
  // The stream buffers its text, so a failed write, as on a full disk, may show in the status only
  // after the flush.
  stream.flush();
  return stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}
