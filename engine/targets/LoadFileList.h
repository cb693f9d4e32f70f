#pragma once

#include <QList>
#include <QString>

class LoadFileInterface;

// The load files that one debug session or one command-line load downloads
// together.  The list does not own the files.
class LoadFileList
{
public:
  struct Entry
  {
    LoadFileInterface *file;
    QString path;       // passed on to download and to symbol loading
    bool isMainFile;    // the project's executable or its debug file
    bool owned = true;  // released through the factory with the list
  };

  void append(LoadFileInterface *file, const QString &path, bool isMainFile, bool owned = true);
  void clear() { entries.clear(); }
  // True when sections of two different files share an address.
  bool hasOverlaps();
  // Sorts every file's sections, then the entries by their first address
  // (a file without sections counts as address 0).
  void sortByAddress();

  int count() const { return entries.size(); }
  const Entry &at(int index) const { return entries.at(index); }
  const QList<Entry> &list() const { return entries; }

private:
  QList<Entry> entries;
};
