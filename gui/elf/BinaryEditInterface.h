#pragma once
// The bytes a binary editor shows and changes: a size, bytes that may be
// read-only, a size that may be fixed, a path to save to, and searches.

#include <QByteArray>
#include <QString>

class BinaryEditInterface
{
public:
  virtual ~BinaryEditInterface() = default;
  virtual bool canInsert() const = 0;
  virtual bool canRemove() const = 0;
  virtual bool canResize() const = 0;
  virtual unsigned size() const = 0;
  virtual unsigned char byteAt(unsigned offset, bool &valid) const = 0;
  virtual bool setByte(unsigned offset, unsigned char value) = 0;
  virtual bool insertByte(unsigned offset, unsigned char value) = 0;
  virtual bool removeByte(unsigned offset) = 0;
  virtual bool save() = 0;
  virtual bool saveAs(const QString &path) = 0;
  virtual QString path() const = 0;
  virtual void setPath(const QString &path) = 0;
  virtual void toggleReadOnly() = 0;
  virtual void setReadOnly(bool on) = 0;
  virtual bool isReadOnly() const = 0;
  virtual void setFixedSize(bool on) = 0;
  virtual bool isFixedSize() const = 0;
  virtual bool resize(unsigned size) = 0;
  virtual int find(unsigned char value, unsigned start) const = 0;
  virtual unsigned count(unsigned char value) const = 0;
  virtual void setData(const QByteArray &data) = 0;
  virtual bool isModified() const = 0;
  virtual void clearModified() = 0;
};
