#pragma once
// The bytes of a file for the binary editor.  Saving writes a temporary file
// beside the target and renames it over the target, so that a failed write
// leaves the file as it was; the previous contents become the ".bak"
// backups, and Save As asks before replacing another file.

#include "BinaryEditInterface.h"

class FileBinaryEdit : public BinaryEditInterface
{
public:
  explicit FileBinaryEdit(const QString &path = QString());

  bool canInsert() const override { return true; }
  bool canRemove() const override { return true; }
  bool canResize() const override { return true; }
  unsigned size() const override { return unsigned(data_.size()); }
  unsigned char byteAt(unsigned offset, bool &valid) const override;
  bool setByte(unsigned offset, unsigned char value) override;
  bool insertByte(unsigned offset, unsigned char value) override;
  bool removeByte(unsigned offset) override;
  bool save() override;
  bool saveAs(const QString &path) override;
  QString path() const override { return path_; }
  void setPath(const QString &path) override { path_ = path; }
  void toggleReadOnly() override { setReadOnly(!readOnly_); }
  void setReadOnly(bool on) override;
  bool isReadOnly() const override { return readOnly_; }
  void setFixedSize(bool on) override;
  bool isFixedSize() const override { return fixedSize_; }
  bool resize(unsigned size) override;
  int find(unsigned char value, unsigned start) const override;
  unsigned count(unsigned char value) const override;
  void setData(const QByteArray &data) override;
  bool isModified() const override { return modified_; }
  void clearModified() override { modified_ = false; }

  const QByteArray &data() const { return data_; }
  // The bytes written to a path through a temporary file and a rename.
  static bool writeFile(const QString &path, const QByteArray &data);

private:
  // Through the backups of the editor's backup depth; false with a warning
  // when the file could not be replaced.
  static bool writeWithBackups(const QString &path, const QByteArray &data);
  QByteArray data_;
  QString path_;
  bool readOnly_ = false;
  bool fixedSize_ = false;
  bool modified_ = false;
};
