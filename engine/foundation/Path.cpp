#include "Path.h"

#include <QFileInfo>
#include <QHash>

struct Path::Record
{
  int count = 1;
  QString text;
  bool normalised = false;
  QFileInfo *info = nullptr;

  ~Record() { delete info; }
};

Path::Path() : record(new Record)
{
  record->text = QStringLiteral("");
}

Path::Path(const QString &text) : record(new Record)
{
  record->text = text.isNull() ? QStringLiteral("") : text;
}

Path::Path(const char *text) : Path(QString::fromLocal8Bit(text ? text : "")) {}

Path::Path(const Path &other) : record(other.record)
{
  ++record->count;
}

Path &Path::operator=(const Path &other)
{
  Record *shared = other.record;
  ++shared->count;
  release();
  record = shared;
  return *this;
}

Path::~Path()
{
  release();
}

void Path::release()
{
  if (--record->count == 0)
    delete record;
  record = nullptr;
}

void Path::detach()
{
  if (record->count < 2)
    return;
  Record *fresh = new Record;
  fresh->text = record->text;
  fresh->normalised = record->normalised;
  --record->count;
  record = fresh;
}

void Path::setPath(const QString &text)
{
  detach();
  record->text = text.isNull() ? QStringLiteral("") : text;
  record->normalised = false;
  delete record->info;
  record->info = nullptr;
}

void Path::setPath(const char *text)
{
  setPath(QString::fromLocal8Bit(text ? text : ""));
}

Path Path::fromNormalised(const QString &text)
{
  Path p(text);
  p.record->normalised = true;
  return p;
}

QString Path::toString() const
{
  if (!record->normalised)
  {
    record->text = normalisePath(record->text);
    record->normalised = true;
  }
  return record->text;
}

bool Path::isEmpty() const
{
  return record->text.isEmpty();
}

Path Path::operator+(const QString &suffix) const
{
  return Path(toString() + suffix);
}

Path &Path::operator+=(const QString &suffix)
{
  setPath(toString() + suffix);
  return *this;
}

bool Path::endsWith(const Path &other) const
{
  return toString().endsWith(other.toString(), Qt::CaseSensitive);
}

const QFileInfo &Path::fileInfo() const
{
  if (!record->info)
    record->info = new QFileInfo(toString());
  return *record->info;
}

namespace
{
// QFileInfo keeps the places of the last separator and of the dots of the
// file name in 16 bits: in a longer text they are wrong, and the name, its
// suffix and its directory with them.  Such texts are taken apart here.
bool beyondFileInfo(const QString &text)
{
  return text.size() > 32767;
}

QString lastComponent(const QString &text)
{
  return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString directoryOf(const QString &text)
{
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  if (slash < 0)
    return QStringLiteral(".");
  return slash == 0 ? QStringLiteral("/") : text.left(slash);
}
} // namespace

QString Path::filePath() const { return fileInfo().filePath(); }
QString Path::absFilePath() const { return fileInfo().absoluteFilePath(); }

QString Path::fileName() const
{
  const QString text = toString();
  return beyondFileInfo(text) ? lastComponent(text) : fileInfo().fileName();
}

QString Path::baseName(bool complete) const
{
  const QString text = toString();
  if (beyondFileInfo(text))
  {
    const QString name = lastComponent(text);
    const qsizetype dot = complete ? name.lastIndexOf(QLatin1Char('.')) : name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
  }
  return complete ? fileInfo().completeBaseName() : fileInfo().baseName();
}

QString Path::extension(bool complete) const
{
  const QString text = toString();
  if (beyondFileInfo(text))
  {
    const QString name = lastComponent(text);
    const qsizetype dot = complete ? name.indexOf(QLatin1Char('.')) : name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
  }
  return complete ? fileInfo().completeSuffix() : fileInfo().suffix();
}

QString Path::dirPath(bool absolute) const
{
  // A short relative text may still have a long absolute form.
  const QString text = absolute ? absFilePath() : toString();
  if (beyondFileInfo(text))
    return directoryOf(text);
  return absolute ? fileInfo().absolutePath() : fileInfo().path();
}

QDir Path::dir(bool absolute) const
{
  return QDir(dirPath(absolute));
}

static QStringList splitNonEmpty(const QString &text)
{
  return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QStringList Path::components(bool absolute) const
{
  return splitNonEmpty(absolute ? absFilePath() : filePath());
}

QStringList Path::dirComponents(bool absolute) const
{
  return splitNonEmpty(dirPath(absolute));
}

bool Path::isDir() const { return fileInfo().isDir(); }
qint64 Path::size() const { return fileInfo().size(); }
bool Path::isRelative() const { return fileInfo().isRelative(); }

void Path::refresh() const
{
  if (record->info)
    record->info->refresh();
}

bool Path::exists() const
{
  refresh();
  return fileInfo().exists();
}

bool Path::isReadable() const
{
  refresh();
  return fileInfo().isReadable();
}

bool Path::isWritable() const
{
  refresh();
  return fileInfo().isWritable();
}

QDateTime Path::created() const
{
  refresh();
  return fileInfo().metadataChangeTime();
}

QDateTime Path::lastModified() const
{
  refresh();
  return fileInfo().lastModified();
}

QDateTime Path::lastRead() const
{
  refresh();
  return fileInfo().lastRead();
}

bool Path::operator==(const Path &other) const
{
  if (record == other.record)
    return true;
  return toString() == other.toString();
}

bool Path::operator<(const Path &other) const
{
  if (record == other.record)
    return false;
  return toString() < other.toString();
}

size_t qHash(const Path &path, size_t seed)
{
  return qHash(path.toString(), seed);
}

QString normalisePath(const QString &text)
{
  // Most texts are in normal form already: no empty, "." or ".." part
  // (an absolute path's leading slash aside).  They are answered without
  // splitting.
  const qsizetype n = text.size();
  bool normal = n > 0;
  for (qsizetype i = 0, start = 0; normal && i <= n; ++i)
  {
    if (i < n && text.at(i) != QLatin1Char('/'))
      continue;
    const qsizetype length = i - start;
    if (length == 0)
      normal = start == 0 && i < n;
    else if (length <= 2 && text.at(start) == QLatin1Char('.') &&
             (length == 1 || text.at(start + 1) == QLatin1Char('.')))
      normal = false;
    start = i + 1;
  }
  if (normal)
    return text;
  const QStringList parts = text.split(QLatin1Char('/'));
  const bool absolute = text.startsWith(QLatin1Char('/'));
  QStringList result;
  int ordinary = 0;
  bool changed = false;
  for (int i = 0; i < parts.size(); ++i)
  {
    const QString &part = parts[i];
    if (part == QLatin1String(".."))
    {
      if (ordinary > 0)
      {
        result.removeLast();
        --ordinary;
        changed = true;
      }
      else
        result.append(part);
    }
    else if (part.isEmpty())
    {
      if (i == 0 && absolute)
        result.append(part);
      else
        changed = true;
    }
    else if (part == QLatin1String("."))
      changed = true;
    else
    {
      result.append(part);
      ++ordinary;
    }
  }
  if (!changed)
    return text.isNull() ? QStringLiteral("") : text;
  // The root alone joins to an empty text; it stays the root.
  if (absolute && result.size() == 1)
    return QStringLiteral("/");
  if (result.isEmpty())
    return QStringLiteral("");
  return result.join(QLatin1Char('/'));
}

bool samePath(const QString &a, const QString &b)
{
  return normalisePath(a) == normalisePath(b);
}

bool isPathSeparator(QChar c)
{
  return c == QLatin1Char('/');
}

static QStringList absoluteComponents(const QString &dir)
{
  QString absolute = dir;
  if (QFileInfo(dir).isRelative())
    absolute = QDir::currentPath() + QLatin1Char('/') + dir;
  return splitNonEmpty(QDir::cleanPath(absolute));
}

bool relativeDirPath(const QString &fromDir, const QString &toDir, QString &result)
{
  result = QStringLiteral("");
  if (toDir == QLatin1String("."))
    return true;
  const QStringList from = absoluteComponents(fromDir);
  const QStringList to = absoluteComponents(toDir);
  int n = 0;
  const int limit = qMin(from.size(), to.size());
  while (n < limit && from[n] == to[n])
    ++n;
  if (n == 0)
    return false;
  QString text;
  for (int i = n; i < from.size(); ++i)
    text += QLatin1String("../");
  for (int i = n; i < to.size(); ++i)
    text += to[i] + QLatin1Char('/');
  text.chop(1);
  result = text;
  return true;
}

bool relativeFilePath(const QString &fromDir, const QString &file, QString &result)
{
  QFileInfo info(file);
  QString dir;
  if (!relativeDirPath(fromDir, info.path(), dir))
  {
    result = QStringLiteral("");
    return false;
  }
  result = dir.isEmpty() ? info.fileName() : dir + QLatin1Char('/') + info.fileName();
  return true;
}

QString relativeOrAbsolutePath(const QString &fromDir, const QString &file)
{
  QString result;
  if (relativeFilePath(fromDir, file, result))
    return result;
  return QFileInfo(file).absoluteFilePath();
}
