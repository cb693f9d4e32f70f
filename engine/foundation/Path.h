#pragma once

#include <QDateTime>
#include <QDir>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QFileInfo;

// A file-system path value.  Copies share one record holding the text, its
// normalised form and the file information, so copying is a count increment
// and the file is examined once for all copies.  Equality and ordering work
// on the normalised text.  Not for concurrent use from several threads.
class Path
{
public:
  Path();
  Path(const QString &text);
  Path(const char *text);
  Path(const Path &other);
  Path &operator=(const Path &other);
  ~Path();

  void setPath(const QString &text);
  void setPath(const char *text);

  // The normalised text (normalised in place on first use).
  QString toString() const;
  operator QString() const { return toString(); }
  // True when the text as stored is empty (does not normalise).
  bool isEmpty() const;

  Path operator+(const QString &suffix) const;
  Path &operator+=(const QString &suffix);
  bool endsWith(const Path &other) const;

  // File information, created on first use from the normalised text.
  const QFileInfo &fileInfo() const;
  QString filePath() const;
  QString absFilePath() const;
  QString fileName() const;
  QString baseName(bool complete = false) const;
  QString extension(bool complete = true) const;
  QString dirPath(bool absolute = false) const;
  QDir dir(bool absolute = false) const;
  QStringList components(bool absolute = false) const;
  QStringList dirComponents(bool absolute = false) const;
  bool isDir() const;
  qint64 size() const;
  bool isRelative() const;
  // These re-read the file system first.
  bool exists() const;
  bool isReadable() const;
  bool isWritable() const;
  QDateTime created() const;
  QDateTime lastModified() const;
  QDateTime lastRead() const;
  void refresh() const;

  bool operator==(const Path &other) const;
  bool operator!=(const Path &other) const { return !(*this == other); }
  bool operator<(const Path &other) const;
  // Against a text: the text is normalised as a path first.
  bool operator==(const QString &text) const { return *this == Path(text); }
  bool operator!=(const QString &text) const { return !(*this == Path(text)); }
  bool operator==(const char *text) const { return *this == Path(text); }
  bool operator!=(const char *text) const { return !(*this == Path(text)); }

  // Builds a path whose text is already in normalised form.
  static Path fromNormalised(const QString &text);

private:
  struct Record;
  Record *record;
  void release();
  void detach();
};

// Normalised copy of a path text: "." and empty components dropped, ".."
// folded into the component before it.  The root stays "/".
QString normalisePath(const QString &text);
bool samePath(const QString &a, const QString &b);
bool isPathSeparator(QChar c);
// Relative path from one directory to another; false when the two share no
// leading component.
bool relativeDirPath(const QString &fromDir, const QString &toDir, QString &result);
bool relativeFilePath(const QString &fromDir, const QString &file, QString &result);
QString relativeOrAbsolutePath(const QString &fromDir, const QString &file);

size_t qHash(const Path &path, size_t seed = 0);

Q_DECLARE_METATYPE(Path)
