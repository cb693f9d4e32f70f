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

QString FileContentCache::text(const Path &p, const QString &k)
{
  if (current(p, k, true))
    return textContent;
  QFile file(p.toString());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw HException(QStringLiteral("Cannot open ") + p.toString());
  QTextStream stream(&file);
  textContent = stream.readAll();
  byteContent.clear();
  holdsText = true;
  holdsBytes = false;
  path = p;
  modified = p.lastModified();
  key = k;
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
  textContent.clear();
  holdsText = false;
  holdsBytes = true;
  path = p;
  modified = p.lastModified();
  key = k;
  return byteContent;
}
