#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Writes the new contents of a file so that a failure (a full disk, a lost
// device, a killed program) leaves the old file as it was: a regular file is
// written to a temporary file beside it, which replaces it by a rename once
// every byte is on the disk.  An existing file keeps its mode; a new one gets
// the mode the umask leaves of 0666.  A name that stands for something other
// than a regular file (a device, a FIFO) is never replaced: the bytes are
// written to it as they are.  A directory is refused.
class FileReplacement
{
public:
  explicit FileReplacement(const QString &path);
  ~FileReplacement();  // cancels an unfinished replacement
  FileReplacement(const FileReplacement &) = delete;
  FileReplacement &operator=(const FileReplacement &) = delete;

  bool open();
  bool write(const char *data, size_t size);
  // Finishes: true when every byte was written and the file replaced.
  bool commit();
  // Drops the temporary file; the old file stays.
  void cancel();
  // Why the last step failed ("No space left on device").
  const QString &errorString() const { return error; }

  // The whole replacement in one call.
  static bool replace(const QString &path, const QByteArray &contents, QString *errorText = nullptr);

private:
  bool fail(int errorNumber);

  QString path;
  QByteArray target;     // the file the name stands for (links followed)
  QByteArray temporary;  // empty when writing to the file itself
  int fd = -1;
  bool failed = false;
  QString error;
};
