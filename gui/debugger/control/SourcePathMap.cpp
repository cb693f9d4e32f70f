#include "SourcePathMap.h"

#include "PathMap.h"

SourcePathMap SourcePathMap::fromPathMap(const PathMap &map)
{
  SourcePathMap m;
  m.files = map.mappings();
  for (const PathMap::Rule &rule : map.rules())
    m.roots.append({rule.first, rule.second});
  return m;
}

QStringList SourcePathMap::components(const QString &path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

void SourcePathMap::clear()
{
  files.clear();
  roots.clear();
}

QString SourcePathMap::mapByRoots(const QString &path) const
{
  const QStringList parts = components(path);
  int best = 0;
  const RootPair *winner = nullptr;
  for (const RootPair &pair : roots) {
    int count = 0;
    while (count < pair.first.size() && count < parts.size() && pair.first[count] == parts[count])
      ++count;
    if (count > best) {
      best = count;
      winner = &pair;
    }
  }
  if (!winner)
    return QString();
  const QString joined = (winner->second + parts.mid(best)).join(QLatin1Char('/'));
  // The components carry no root: an absolute path keeps its own, so that
  // the result is never taken relative to the working directory.
  return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}
