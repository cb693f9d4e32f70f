#include "ClangColumnMap.h"

#include <QFile>

namespace {
const int maximumCachedFiles = 8;
const qint64 maximumMappedFile = 64 * 1024 * 1024;

QList<QByteArray> splitLines(const QByteArray &text)
{
  QList<QByteArray> lines = text.split('\n');
  for (QByteArray &l : lines)
    if (l.endsWith('\r'))
      l.chop(1);
  return lines;
}
} // namespace

ClangUnsavedFile::ClangUnsavedFile(const QString &name, const QString &text)
    : fileName(name.toUtf8()), contents(text.toUtf8())
{
}

void ClangColumnMap::setUnsavedFiles(const QList<ClangUnsavedFile> &unsaved)
{
  files.clear();
  for (const ClangUnsavedFile &f : unsaved)
    files.append({QString::fromUtf8(f.fileName), FileLines{splitLines(f.contents)}});
}

void ClangColumnMap::clear()
{
  files.clear();
  diskFiles.clear();
}

const QByteArray *ClangColumnMap::lineOf(const QString &fileName, int line)
{
  if (fileName.isEmpty() || line < 1)
    return nullptr;
  const FileLines *found = nullptr;
  for (const auto &f : files)
    if (f.first == fileName)
      found = &f.second;
  if (!found)
    for (const auto &f : diskFiles)
      if (f.first == fileName)
        found = &f.second;
  if (!found) {
    QFile file(fileName);
    if (file.size() > maximumMappedFile || !file.open(QIODevice::ReadOnly))
      return nullptr;
    if (diskFiles.size() >= maximumCachedFiles)
      diskFiles.removeFirst();
    diskFiles.append({fileName, FileLines{splitLines(file.readAll())}});
    found = &diskFiles.last().second;
  }
  return line <= found->lines.size() ? &found->lines[line - 1] : nullptr;
}

int ClangColumnMap::toCharacterColumn(const QString &fileName, int line, int byteColumn)
{
  const QByteArray *text = lineOf(fileName, line);
  if (!text || byteColumn < 1)
    return byteColumn;
  int ascii = 0;
  while (ascii < text->size() && ascii < byteColumn - 1 && uchar(text->at(ascii)) < 0x80)
    ++ascii;
  if (ascii == byteColumn - 1)
    return byteColumn;
  return int(QString::fromUtf8(text->left(byteColumn - 1)).size()) + 1 + qMax(0, byteColumn - 1 - int(text->size()));
}

int ClangColumnMap::toByteColumn(const QString &fileName, int line, int characterColumn)
{
  const QByteArray *text = lineOf(fileName, line);
  if (!text || characterColumn < 1)
    return characterColumn;
  const QString chars = QString::fromUtf8(*text);
  return int(chars.left(characterColumn - 1).toUtf8().size()) + 1 + qMax(0, characterColumn - 1 - int(chars.size()));
}
