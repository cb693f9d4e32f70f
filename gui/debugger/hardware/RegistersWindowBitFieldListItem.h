#pragma once
// A numeric field row of the registers window, shown in its radix.

#include "BitFieldListItem.h"
#include "Radix.h"

class RegistersWindowBitFieldListItem : public BitFieldListItem, public Radix
{
public:
  RegistersWindowBitFieldListItem(QTreeWidgetItem *parent, int start, int size, const QString &name, int access);
  QString valueText() const override;
  void setRadix(int radix) override;
};

// The text of a value in a radix of the registers window.
QString radixText(uint64_t value, int bytes, int bits, bool floating, int radix);
