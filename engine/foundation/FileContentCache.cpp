#include "FileContentCache.h"

#include "HException.h"

#include <QFile>
#include <QTextStream>

FileContentCache::FileContentCache() = default;

bool FileContentCache::current(const Path &p, const QString &k, bool asText) const
{
  if (asText ? !holdsText : !holdsBytes)
    return false;
  return path == p && key == k && p.lastModified() == modified;
}

void FileContentCache::remember(const Path &p, const QString &k, bool asText)
{
  if (asText)
    byteContent.clear();
  else
    textContent.clear();
  holdsText = asText;
  holdsBytes = !asText;
  path = p;
  modified = p.lastModified();
  key = k;
}

QString FileContentCache::text(const Path &p, const QString &k)
{
  if (current(p, k, true))
    return textContent;
  QFile file(p.toString());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw HException(QStringLiteral("Cannot open ") + p.toString());
  QTextStream stream(&file);
  textContent = stream.readAll();
  remember(p, k, true);
  return textContent;
}

QByteArray FileContentCache::data(const Path &p, const QString &k)
{
  if (current(p, k, false))
    return byteContent;
  QFile file(p.toString());
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + p.toString());
  byteContent = file.readAll();
  remember(p, k, false);
  return byteContent;
}
