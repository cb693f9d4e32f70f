/*
 * Hands out property-groups files by name, reading each one only when no current copy is held. A
 * request first looks through the loaded files; a copy whose time on disk has moved on goes to the
 * stale list and a new one is read. A new file then gets the groups of the package libraries
 * appended, and only after that joins the loaded list. Pointers given out stay valid until the
 * cache is destroyed, because files move between lists but are not deleted earlier.
 */
#include "PropertyGroupFileCache.h"

#include "Path.h"
#include "PropertyValueGroupFile.h"
#include "SystemMacros.h"

#include <QDir>
#include <QFileInfo>

PropertyGroupFileCache::PropertyGroupFileCache() = default;

PropertyGroupFileCache::~PropertyGroupFileCache()
{
  qDeleteAll(loaded_);
  qDeleteAll(stale_);
  qDeleteAll(libraries_);
}

void PropertyGroupFileCache::retireIfChanged(const QString &fileName)
{
  // Moves the pointer without deleting the file, so its groups stay usable. Returning at once
  // matters, since takeAt shifts the later indexes.
  for (int i = 0; i < loaded_.size(); ++i) {
    if (loaded_.at(i)->fileName() == fileName && !loaded_.at(i)->isUpToDate()) {
      stale_.append(loaded_.takeAt(i));
      return;
    }
  }
}

PropertyValueGroupFile *PropertyGroupFileCache::file(const QString &fileName)
{
  if (fileName.isEmpty() || fileName == QLatin1String("None"))
    return nullptr;
  for (int i = 0; i < loaded_.size(); ++i) {
    PropertyValueGroupFile *file = loaded_.at(i);
    if (file->fileName() != fileName)
      continue;
    if (file->isUpToDate())
      return file;
    stale_.append(loaded_.takeAt(i));
    break;
  }
  auto *file = new PropertyValueGroupFile(fileName);
  if (!file->load()) {
    delete file;
    return nullptr;
  }
  // Without a macros instance, or when the macro stays unexpanded and the text still begins with
  // "$(", the file is kept with its own groups alone.
  if (SystemMacros *macros = SystemMacros::instance()) {
    QString libraries = macros->expandMacros(SystemMacros::MacroMap(),
                                             QStringLiteral("$(PackagesDir)/libraries"), false, true);
    QDir directory(libraries);
    if (!libraries.startsWith(QLatin1String("$(")) && directory.exists()) {
      const QStringList entries =
          directory.entryList(QDir::Dirs | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
      for (const QString &entry : entries) {
        QString libraryName = normalisePath(libraries + QLatin1Char('/') + entry +
                                            QStringLiteral("/propertyGroups.xml"));
        if (!QFileInfo(libraryName).isFile())
          continue;
        retireIfChanged(libraryName);
        auto *library = new PropertyValueGroupFile(libraryName);
        // The list takes the library before it is loaded, so a failed load still has an owner to
        // delete it.
        libraries_.append(library);
        if (library->load())
          file->appendLibraryGroups(library->groups());
      }
    }
  }
  loaded_.append(file);
  return file;
}

PropertyValueGroupClass *PropertyGroupFileCache::group(const QString &fileName,
                                                       const QString &groupName)
{
  PropertyValueGroupFile *groupFile = file(fileName);
  return groupFile ? groupFile->group(groupName) : nullptr;
}
