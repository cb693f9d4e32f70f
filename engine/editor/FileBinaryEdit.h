#pragma once
// The bytes of one file held in memory for the binary editor.  Every
// change of the bytes marks them modified; a save writes beside the file
// and renames (with the code editor's numbered backups), so a failed save
// keeps both the old file and the modified state.

#include "BinaryEditInterface.h"

#include <QString>

class FileBinaryEdit : public BinaryEditInterface {
public:
  explicit FileBinaryEdit(const Path &path);

  unsigned size() const override { return unsigned(data_.size()); }
  void readByte(unsigned index, char &value, bool &valid) const override;
  bool writeByte(unsigned index, char value) override;
  bool insertByte(unsigned index, char value) override;
  bool removeByte(unsigned index) override;
  bool save() override;
  bool saveAs(const Path &path) override;
  Path path() const override { return path_; }
  void setPath(const Path &path) override { path_ = path; }
  void toggleReadOnly() override;
  void setReadOnly(bool on) override;
  bool isReadOnly() const override { return readOnly_; }
  void setOverwrite(bool on) override { overwrite_ = on || readOnly_; }
  bool isOverwrite() const override { return overwrite_; }
  bool resize(unsigned length) override;
  int find(char value, unsigned from) const override;
  int count(char value) const override;
  void setData(const QByteArray &data) override;
  bool isModified() const override { return modified_; }
  void clearModified() override { modified_ = false; }

  const QByteArray &data() const { return data_; }
  // What the last failed save reported.
  QString lastError() const { return lastError_; }

private:
  QByteArray data_;
  Path path_;
  bool readOnly_ = false;
  bool overwrite_ = false;
  bool modified_ = false;
  QString lastError_;
};
