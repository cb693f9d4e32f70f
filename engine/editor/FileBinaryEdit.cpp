#include "FileBinaryEdit.h"

#include "CodeEditDocument.h"
#include "EditorFiles.h"
#include "FileUtilities.h"

#include <QFile>
#include <QFileInfo>

FileBinaryEdit::FileBinaryEdit(const Path &path) : path_(path) {
  const QString p = path.toString();
  if (p.isEmpty()) return;
  const QFileInfo info(p);
  readOnly_ = overwrite_ = info.exists() && !info.isWritable();
  QFile f(p);
  if (info.exists() && f.open(QIODevice::ReadOnly)) data_ = f.readAll();
}

void FileBinaryEdit::readByte(unsigned index, char &value, bool &valid) const {
  valid = index < unsigned(data_.size());
  value = valid ? data_.at(qsizetype(index)) : char(0);
}

bool FileBinaryEdit::writeByte(unsigned index, char value) {
  if (readOnly_ || index >= unsigned(data_.size())) return false;
  data_[qsizetype(index)] = value;
  modified_ = true;
  return true;
}

bool FileBinaryEdit::insertByte(unsigned index, char value) {
  if (overwrite_) return false;
  if (index < unsigned(data_.size())) {
    data_.insert(qsizetype(index), value);
  } else {
    data_.resize(qsizetype(index) + 1, '\0');
    data_[qsizetype(index)] = value;
  }
  modified_ = true;
  return true;
}

bool FileBinaryEdit::removeByte(unsigned index) {
  if (overwrite_) {
    // In overwrite mode the length stays: the byte becomes 0.  Beyond the
    // end there is nothing to clear.
    if (readOnly_ || index >= unsigned(data_.size())) return false;
    data_[qsizetype(index)] = '\0';
    modified_ = true;
    return true;
  }
  if (data_.isEmpty() || index >= unsigned(data_.size())) return false;
  data_.remove(qsizetype(index), 1);
  modified_ = true;
  return true;
}

bool FileBinaryEdit::save() {
  const QString p = path_.toString();
  if (readOnly_ || p.isEmpty()) return false;
  if (QFileInfo::exists(p) && !QFileInfo(p).isWritable()) return false;
  if (!replaceFileSafely(p, data_, CodeEditDocument::backupDepth(), &lastError_)) {
    qWarning("%s", qPrintable(lastError_));
    return false;
  }
  modified_ = false;
  return true;
}

bool FileBinaryEdit::saveAs(const Path &path) {
  const QString p = path.toString();
  if (!confirmFileWrite(p, int(QIODevice::WriteOnly))) return false;
  if (!replaceFileSafely(p, data_, CodeEditDocument::backupDepth(), &lastError_)) {
    qWarning("%s", qPrintable(lastError_));
    return false;
  }
  modified_ = false;
  path_ = path;
  readOnly_ = false;
  return true;
}

void FileBinaryEdit::toggleReadOnly() { setReadOnly(!readOnly_); }

void FileBinaryEdit::setReadOnly(bool on) {
  readOnly_ = on;
  if (on) overwrite_ = true;
}

bool FileBinaryEdit::resize(unsigned length) {
  if (overwrite_) return false;
  if (length == unsigned(data_.size())) return true;
  data_.resize(qsizetype(length), '\0');
  modified_ = true;
  return true;
}

int FileBinaryEdit::find(char value, unsigned from) const {
  return int(data_.indexOf(value, qsizetype(from)));
}

int FileBinaryEdit::count(char value) const { return int(data_.count(value)); }

void FileBinaryEdit::setData(const QByteArray &data) {
  if (data != data_) modified_ = true;
  data_ = data;
}
