#pragma once
// What the binary (hexadecimal) editor reads and writes bytes through.

#include "Path.h"

#include <QByteArray>

class BinaryEditInterface {
public:
  virtual ~BinaryEditInterface() = default;
  virtual bool canInsert() const { return true; }
  virtual bool canRemove() const { return true; }
  virtual bool canResize() const { return true; }
  virtual unsigned size() const = 0;
  virtual void readByte(unsigned index, char &value, bool &valid) const = 0;
  virtual bool writeByte(unsigned index, char value) = 0;
  virtual bool insertByte(unsigned index, char value) = 0;
  virtual bool removeByte(unsigned index) = 0;
  virtual bool save() = 0;
  virtual bool saveAs(const Path &path) = 0;
  virtual Path path() const = 0;
  virtual void setPath(const Path &path) = 0;
  virtual void toggleReadOnly() = 0;
  virtual void setReadOnly(bool on) = 0;
  virtual bool isReadOnly() const = 0;
  virtual void setOverwrite(bool on) = 0;
  virtual bool isOverwrite() const = 0;
  virtual bool resize(unsigned length) = 0;
  virtual int find(char value, unsigned from) const = 0;
  virtual int count(char value) const = 0;
  virtual void setData(const QByteArray &data) = 0;
  virtual bool isModified() const = 0;
  virtual void clearModified() = 0;
};
