#pragma once

#include "Path.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The contents of one file kept with its modification time and a key: asked
// again for the same path, time and key it answers from memory, otherwise it
// reads the file again.  A file that can't be opened throws HException
// "Cannot open <path>".
class FileContentCache
{
public:
  FileContentCache();

  QString text(const Path &path, const QString &key);
  QByteArray data(const Path &path, const QString &key);

private:
  bool current(const Path &path, const QString &key, bool asText) const;
  // Records what was just read (as text or as bytes) and drops the other form.
  void remember(const Path &path, const QString &key, bool asText);

  Path path;
  QDateTime modified;
  QString key;
  QString textContent;
  QByteArray byteContent;
  bool holdsText = false;
  bool holdsBytes = false;
};

typedef FileContentCache CachedTextFile;
