#pragma once

#include <QList>
#include <QString>

class PropertyValueGroupClass;
class PropertyValueGroupFile;

// The property-groups files a project system has loaded.  A file that
// changed on disk is loaded again on the next request; the old copy is kept
// (stale) because definitions taken from it may still be in use, and so are
// the library files read alongside.  All are deleted with the cache.
class PropertyGroupFileCache
{
public:
  PropertyGroupFileCache();
  PropertyGroupFileCache(const PropertyGroupFileCache &) = delete;
  PropertyGroupFileCache &operator=(const PropertyGroupFileCache &) = delete;
  ~PropertyGroupFileCache();

  // The loaded file, with the groups of every "propertyGroups.xml" of the
  // packages' libraries directory after its own; null for an empty name,
  // "None" or a file that can't be loaded.
  PropertyValueGroupFile *file(const QString &fileName);
  PropertyValueGroupClass *group(const QString &fileName, const QString &groupName);

  int staleCount() const { return int(stale_.size()); }

private:
  void retireIfChanged(const QString &fileName);

  QList<PropertyValueGroupFile *> loaded_;
  QList<PropertyValueGroupFile *> stale_;
  QList<PropertyValueGroupFile *> libraries_;
};
