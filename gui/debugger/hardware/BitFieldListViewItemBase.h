#pragma once
// What every row of a bit-field list carries beside its list row: where the
// register or field is, its size, the value shown last, the access kind and
// the description.  A register row's size is in bytes, a field row's in bits.

#include <QString>

#include <cstdint>

class BitFieldListViewItemBase
{
public:
  enum Access { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2, ReadSensitive = 3 };

  virtual ~BitFieldListViewItemBase() = default;
  virtual void showValue(uint64_t value) { (void)value; }
  virtual void commitValue(uint64_t value) { (void)value; }
  virtual QString rowName() const { return QString(); }

  // The text of an access kind for property pages.
  static QString accessText(int access);

  int location = 0;
  int size = 0;
  int start2 = 0;
  int size2 = 0;
  uint64_t value = 0;
  bool valid = false;
  int access = ReadWrite;
  QString description;
  bool isRegisterNumber = false;
  bool isFloatingPoint = false;
};
