#pragma once
// Where the sources of a debugged program are found: for each path looked
// for, the file found for it (an empty path: none, and the user is not to
// be asked again), and pairs of root directories that replace each other.

#include "Path.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

class PathMap;

class SourcePathMap
{
public:
  using RootPair = QPair<QStringList, QStringList>;

  // The main window's map: its exact mappings and the rules derived from
  // them as root pairs.
  static SourcePathMap fromPathMap(const PathMap &map);
  static QStringList components(const QString &path);

  void addMapping(const Path &lookedFor, const Path &found) { files.insert(lookedFor, found); }
  void addRootPair(const QStringList &from, const QStringList &to) { roots.append({from, to}); }
  void clear();
  bool isEmpty() const { return files.isEmpty() && roots.isEmpty(); }

  // The path through the root pair sharing the most leading components
  // with it (the first of equals; none sharing any gives an empty text).
  // An absolute path maps to an absolute path.
  QString mapByRoots(const QString &path) const;

  QMap<Path, Path> files;
  QList<RootPair> roots;
};
