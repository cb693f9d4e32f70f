#include "FileMatcher.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QList<MatchData> FileMatcher::matches(const QString &typed) {
  QList<MatchData> out;
  if (typed.isEmpty())
    return out;
  const int slash = typed.lastIndexOf(QLatin1Char('/'));
  const QString directoryPart = typed.left(slash + 1);  // with its slash, or empty
  const QString prefix = typed.mid(slash + 1);
  QString directory = directoryPart.isEmpty() ? QStringLiteral(".") : directoryPart;
  if (directory.startsWith(QLatin1String("~/")))
    directory = QDir::homePath() + directory.mid(1);
  QDir dir(directory);
  if (!dir.exists())
    return out;
  QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
  if (mode_ == Files)
    filters |= QDir::Files;
  QStringList names = dir.entryList(filters, QDir::NoSort);
  // Byte order of the names, as the file system lists them in the C locale.
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
  for (const QString &name : names) {
    if (!name.startsWith(prefix))
      continue;
    if (name.startsWith(QLatin1Char('.')) && !prefix.startsWith(QLatin1Char('.')))
      continue;
    const bool isDirectory = QFileInfo(dir.filePath(name)).isDir();
    if (mode_ == Directories && !isDirectory)
      continue;
    MatchData m;
    m.text = directoryPart + name + (isDirectory ? QStringLiteral("/") : QString());
    m.matchStart = int(directoryPart.size());
    m.matchLength = int(prefix.size());
    out << m;
  }
  return out;
}
