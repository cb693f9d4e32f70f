/*
 * Keeps a file's bytes in memory, edits them there and puts them on disk through save and saveAs,
 * which share writeWithBackups. Two flags guard the edits: readOnly_ refuses them, while
 * fixedSize_ refuses changes of length. Wherever readOnly_ is set, fixedSize_ is set too, and a
 * successful save clears modified_.
 */
#include "FileBinaryEdit.h"
#include "CodeEditDocument.h"
#include "EditorFiles.h"
#include "FileUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
mode_t currentUmask()
{
  // The umask can be read only by setting it, so a passing value goes in and the old one is put
  // back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
}

FileBinaryEdit::FileBinaryEdit(const QString &path) : path_(path)
{
  if (path.isEmpty())
    return;
  QFileInfo info(path);
  // A path that does not exist yet stays editable and starts with no bytes.
  if (info.exists() && !info.isWritable()) {
    readOnly_ = true;
    fixedSize_ = true;
  }
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    data_ = file.readAll();
}

unsigned char FileBinaryEdit::byteAt(unsigned offset, bool &valid) const
{
  valid = offset < size();
  return valid ? static_cast<unsigned char>(data_[int(offset)]) : 0;
}

bool FileBinaryEdit::setByte(unsigned offset, unsigned char value)
{
  if (readOnly_ || offset >= size())
    return false;
  data_[int(offset)] = char(value);
  modified_ = true;
  return true;
}

bool FileBinaryEdit::insertByte(unsigned offset, unsigned char value)
{
  if (fixedSize_ || readOnly_)
    return false;
  // Inserting past the end fills the gap with zeros: with 2 bytes and offset 4, two zeros and then
  // the value make 5 bytes.
  if (offset >= size()) {
    data_.append(QByteArray(int(offset - size()), '\0'));
    data_.append(char(value));
  } else {
    data_.insert(int(offset), char(value));
  }
  modified_ = true;
  return true;
}

bool FileBinaryEdit::removeByte(unsigned offset)
{
  if (readOnly_ || offset >= size())
    return false;
  // With a fixed size the byte is zeroed instead, so the bytes after it keep their offsets.
  if (fixedSize_)
    data_[int(offset)] = 0;
  else
    data_.remove(int(offset), 1);
  modified_ = true;
  return true;
}

bool FileBinaryEdit::writeFile(const QString &path, const QByteArray &data)
{
  // Written whole to a temporary file beside the target, then renamed over
  // it: a write that fails part way leaves the target as it was.
  QFileInfo info(path);
  // The temporary file shares the target's directory because rename cannot cross file systems.
  // mkstemp writes the real name over the X's in this buffer, which the later rename and unlink
  // use.
  QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    qWarning("Can't open %s for writing", qPrintable(path));
    return false;
  }
  // The new file takes the old one's permissions (or the usual ones).
  struct stat old;
  // mkstemp creates the file for its owner alone, so the mode has to be set explicitly; with a
  // umask of 022 a new file gets 0644.
  if (::stat(QFile::encodeName(path).constData(), &old) == 0)
    ::fchmod(fd, old.st_mode & 07777);
  else
    ::fchmod(fd, 0666 & ~currentUmask());
  const char *at = data.constData();
  qint64 left = data.size();
  bool ok = true;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what was taken and retries
    // when a signal interrupts it.
    const ssize_t n = ::write(fd, at, size_t(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    at += n;
    left -= n;
  }
  // The data is flushed before the rename, so the target's name does not come to stand for bytes
  // still unwritten after a crash.
  if (ok && ::fsync(fd) != 0)
    ok = false;
  // Closing happens after a failure as well, to release the descriptor, and its own error counts
  // as a failed write.
  if (::close(fd) != 0)
    ok = false;
  if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
    ok = false;
  if (!ok)
    ::unlink(temporary.constData());
  return ok;
}

bool FileBinaryEdit::save()
{
  if (readOnly_ || path_.isEmpty())
    return false;
  // The file may have lost its write permission since it was loaded, which readOnly_ would not
  // show.
  if (QFileInfo::exists(path_) && !QFileInfo(path_).isWritable())
    return false;
  if (!writeWithBackups(path_, data_))
    return false;
  modified_ = false;
  return true;
}

bool FileBinaryEdit::saveAs(const QString &path)
{
  // An existing file is replaced only when the user agrees.
  if (path.isEmpty() || !confirmFileWrite(path, int(QIODevice::WriteOnly)) || !writeWithBackups(path, data_))
    return false;
  path_ = path;
  readOnly_ = false;
  modified_ = false;
  return true;
}

void FileBinaryEdit::setReadOnly(bool on)
{
  readOnly_ = on;
  if (on)
    fixedSize_ = true;
}

void FileBinaryEdit::setFixedSize(bool on)
{
  // Read-only data stays fixed even when asked to become resizable.
  fixedSize_ = on || readOnly_;
}

bool FileBinaryEdit::resize(unsigned newSize)
{
  if (fixedSize_)
    return false;
  const unsigned old = size();
  data_.resize(int(newSize));
  // QByteArray::resize leaves added bytes uninitialised, hence the explicit zeros.
  if (newSize > old)
    std::fill(data_.begin() + int(old), data_.end(), '\0');
  modified_ = true;
  return true;
}

int FileBinaryEdit::find(unsigned char value, unsigned start) const
{
  return start < size() ? int(data_.indexOf(char(value), int(start))) : -1;
}

unsigned FileBinaryEdit::count(unsigned char value) const
{
  return unsigned(data_.count(char(value)));
}

void FileBinaryEdit::setData(const QByteArray &data)
{
  // New bytes leave the modified state as it was.
  data_ = data;
}

bool FileBinaryEdit::writeWithBackups(const QString &path, const QByteArray &data)
{
  // The previous contents go to the numbered backups the code editor keeps.
  QString error;
  if (replaceFileSafely(path, data, CodeEditDocument::backupDepth(), &error))
    return true;
  qWarning("%s", qPrintable(error));
  return false;
}
